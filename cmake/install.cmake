# Installation and packages:
#   cmake --install build [--prefix DIR]    the game in bin/, Help.txt in share/games/reversi,
#                                           its documents and man page in share/
#   cd build && cpack -G DEB                a Debian package, the game in /usr/games
#   cd build-windows && cpack               (Windows) a zip of one folder to play in
include(GNUInstallDirs)

# The release: its version is project()'s, its date that of the newest entry of doc/changelog,
# the one place it is written. The changelog's version has to be project()'s.
set(reversi_changelog ${PROJECT_SOURCE_DIR}/doc/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${reversi_changelog})
file(STRINGS ${reversi_changelog} reversi_changelog_lines)
list(GET reversi_changelog_lines 0 reversi_changelog_title)
if(NOT reversi_changelog_title MATCHES "^reversi \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "doc/changelog: the newest entry is not version ${PROJECT_VERSION}: "
                        "${reversi_changelog_title}")
endif()
foreach(line IN LISTS reversi_changelog_lines)
    if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(reversi_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        list(FIND reversi_months ${CMAKE_MATCH_2} month)
        math(EXPR month "${month} + 1")
        math(EXPR day "${CMAKE_MATCH_1}")
        set(year ${CMAKE_MATCH_3})
        break()
    endif()
endforeach()
if(NOT DEFINED year OR month EQUAL 0)
    message(FATAL_ERROR "doc/changelog: the newest entry has no date line")
endif()
string(REGEX REPLACE "^(.)$" "0\\1" month "${month}")
string(REGEX REPLACE "^(.)$" "0\\1" day "${day}")
set(REVERSI_RELEASE_DATE "${year}-${month}-${day}")

set(REVERSI_COPYRIGHT "2026 The reversi authors")
set(CPACK_PACKAGE_CONTACT "Reversi maintainers <maintainers@users.noreply.c-seed-b073e730.example>"
    CACHE STRING "Maintainer named in the packages")

if(WIN32)
    # One folder to unpack and play in: the game reads Help.txt from the folder it is started
    # from, so everything lies beside it.
    install(TARGETS reversi RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/Help.txt ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
    if(MINGW)
        # A MinGW build links the mingw-w64 runtime and its winpthreads into the program,
        # whose licences ask for their notices to go with it. Debian's mingw-w64 packages
        # give them all in their copyright file.
        string(REPLACE "_" "-" reversi_arch "${CMAKE_SYSTEM_PROCESSOR}")
        set(REVERSI_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-${reversi_arch}-dev/copyright
            CACHE FILEPATH "Copyright notices of the mingw-w64 runtime linked into the game")
        if(EXISTS ${REVERSI_MINGW_COPYRIGHT})
            file(READ ${REVERSI_MINGW_COPYRIGHT} REVERSI_MINGW_NOTICES)
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                         ${REVERSI_MINGW_COPYRIGHT})
            configure_file(${PROJECT_SOURCE_DIR}/doc/notices-mingw.txt.in
                           ${PROJECT_BINARY_DIR}/doc/NOTICES.txt @ONLY)
            install(FILES ${PROJECT_BINARY_DIR}/doc/NOTICES.txt DESTINATION .)
        else()
            message(WARNING "${REVERSI_MINGW_COPYRIGHT} not found: the package will lack the "
                            "notices of the mingw-w64 runtime (set REVERSI_MINGW_COPYRIGHT)")
        endif()
    endif()
else()
    # Debian's policy: a program must not rely on anything under share/doc, so the copy of
    # Help.txt that users are told to take is in the game's data folder.
    set(REVERSI_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/reversi)
    install(TARGETS reversi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/Help.txt DESTINATION ${REVERSI_INSTALL_DATADIR})

    # The licence as Debian's machine-readable copyright file: one place for the text, LICENSE,
    # each line indented and each empty line a lone dot.
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE reversi_license)
    string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" "" reversi_license "${reversi_license}")
    string(REGEX REPLACE "\n$" "" reversi_license "${reversi_license}")
    string(REPLACE "\n\n" "\n.\n" reversi_license "${reversi_license}")
    string(REPLACE "\n" "\n " REVERSI_LICENSE_TEXT " ${reversi_license}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in
                   ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
    install(FILES ${PROJECT_SOURCE_DIR}/Help.txt ${PROJECT_SOURCE_DIR}/README.md
                  ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    configure_file(${PROJECT_SOURCE_DIR}/doc/reversi.6.in ${PROJECT_BINARY_DIR}/doc/reversi.6
                   @ONLY)
    # Compressed, as man-db reads them and as Debian's policy asks; -n leaves out the name
    # and time stamp, so the same file gives the same bytes.
    find_program(REVERSI_GZIP gzip)
    if(REVERSI_GZIP)
        set(reversi_compressed)
        foreach(source ${PROJECT_BINARY_DIR}/doc/reversi.6 ${reversi_changelog})
            get_filename_component(name ${source} NAME)
            set(compressed ${PROJECT_BINARY_DIR}/doc/${name}.gz)
            add_custom_command(
                OUTPUT ${compressed}
                COMMAND ${REVERSI_GZIP} -9 -n -c ${source} > ${compressed}
                DEPENDS ${source}
                COMMENT "Compressing ${name}"
                VERBATIM)
            list(APPEND reversi_compressed ${compressed})
        endforeach()
        add_custom_target(reversi_docs ALL DEPENDS ${reversi_compressed})
        install(FILES ${PROJECT_BINARY_DIR}/doc/reversi.6.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
        install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
    else()
        install(FILES ${PROJECT_BINARY_DIR}/doc/reversi.6
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
        install(FILES ${reversi_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
    endif()
endif()

# Package metadata.
set(CPACK_PACKAGE_NAME reversi)
set(CPACK_PACKAGE_VENDOR "Reversi maintainers")
# Not the project description: Debian wants a summary that does not start with the name.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classic disc-flipping board game for the terminal")
# Lines kept short, as Debian's tools show them unwrapped.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "The board game Reversi in a text terminal, for one player against the"
    "computer, Robat, or for two people at one keyboard, on a square board of"
    "any even size drawn with UTF-8 box-drawing characters. Every finished game"
    "is recorded in GameHistory.txt in the folder the game is started from.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ)
    find_program(REVERSI_DPKG dpkg)
    if(REVERSI_DPKG)
        list(APPEND CPACK_GENERATOR DEB)
    endif()
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(REVERSI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(REVERSI_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

# Debian keeps games in /usr/games rather than /usr/bin. The install rules stay the same for
# every generator; the Debian package is put in Debian's shape once CPack has installed it.
set(CPACK_REVERSI_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_REVERSI_DATADIR ${REVERSI_INSTALL_DATADIR})
set(CPACK_REVERSI_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_REVERSI_STRIP ${CMAKE_STRIP})
set(CPACK_REVERSI_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/pre-build.cmake)

include(CPack)
