# Installation and packages:
#   cmake --install build [--prefix DIR]    the game in bin/, Help.txt in share/games/reversi,
#                                           its documents and man page in share/
#   cpack --config CPackSourceConfig.cmake  the source archive, reversi-VERSION.tar.gz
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
    if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
        set(reversi_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        list(FIND reversi_months ${CMAKE_MATCH_2} month)
        math(EXPR month "${month} + 1")
        set(year ${CMAKE_MATCH_3})
        # The zone is how far local time is ahead of UTC: taken back off.
        if(CMAKE_MATCH_7 STREQUAL "+")
            set(zone_factor -1)
        else()
            set(zone_factor 1)
        endif()
        set(day ${CMAKE_MATCH_1})
        set(hour ${CMAKE_MATCH_4})
        set(minute ${CMAKE_MATCH_5})
        set(second ${CMAKE_MATCH_6})
        set(zone_hours ${CMAKE_MATCH_8})
        set(zone_minutes ${CMAKE_MATCH_9})
        # CMake's math reads no leading zero: 08 would be an error.
        foreach(name day hour minute second zone_hours zone_minutes)
            string(REGEX REPLACE "^0(.)$" "\\1" ${name} "${${name}}")
        endforeach()
        break()
    endif()
endforeach()
if(NOT DEFINED year OR month EQUAL 0)
    message(FATAL_ERROR "doc/changelog: the newest entry has no date line "
                        "(' -- Name <address>  Tue, 22 Dec 2026 08:00:00 +0000')")
endif()

# The same moment as seconds since 1970 (days from the civil date, as in Howard Hinnant's
# algorithm): SOURCE_DATE_EPOCH for the packages, so that every build of one release gives the
# same bytes, with or without the history of the repository.
set(y ${year})
if(month LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR month_from_march "${month} + 9")
else()
    math(EXPR month_from_march "${month} - 3")
endif()
math(EXPR era "${y} / 400")
math(EXPR year_of_era "${y} - ${era} * 400")
math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era
     "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
math(EXPR REVERSI_RELEASE_EPOCH "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second}
     + ${zone_factor} * (${zone_hours} * 3600 + ${zone_minutes} * 60)")

string(REGEX REPLACE "^(.)$" "0\\1" month "${month}")
string(REGEX REPLACE "^(.)$" "0\\1" day "${day}")
set(REVERSI_RELEASE_DATE "${year}-${month}-${day}")

# Builds of one release in different folders give the same program: the folder is left out of
# what the compiler records (debug information, file names in messages).
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT REVERSI_CL_OPTIONS)
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. REVERSI_HAVE_PREFIX_MAP)
    if(REVERSI_HAVE_PREFIX_MAP)
        foreach(target reversi_core reversi)
            target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
        endforeach()
    endif()
endif()

# The README as installed beside the game: the sources' copy less the lines that link to files
# of the sources (the doc/ folder, CONTRIBUTING.md), which are not installed, and less a heading
# left with nothing under it and the blank lines they leave.
set(reversi_readme ${PROJECT_SOURCE_DIR}/README.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${reversi_readme})
file(READ ${reversi_readme} reversi_readme_text)
string(REGEX REPLACE "\n[^\n]*\\]\\([^):#\n]+\\)[^\n]*" "" reversi_readme_text
       "\n${reversi_readme_text}")
string(REGEX REPLACE "\n#+ [^\n]*\n+(\n#+ )" "\\1" reversi_readme_text "${reversi_readme_text}")
string(REGEX REPLACE "\n#+ [^\n]*\n*$" "\n" reversi_readme_text "${reversi_readme_text}")
string(REGEX REPLACE "\n\n\n+" "\n\n" reversi_readme_text "${reversi_readme_text}")
string(REGEX REPLACE "^\n+" "" reversi_readme_text "${reversi_readme_text}")
string(REGEX REPLACE "\n+$" "\n" reversi_readme_text "${reversi_readme_text}")
set(REVERSI_INSTALLED_README ${PROJECT_BINARY_DIR}/doc/README.md)
file(WRITE ${PROJECT_BINARY_DIR}/CMakeFiles/README.md "${reversi_readme_text}")
# Copied only when it changes, so that a configure alone does not make the files again.
configure_file(${PROJECT_BINARY_DIR}/CMakeFiles/README.md ${REVERSI_INSTALLED_README} COPYONLY)

set(REVERSI_COPYRIGHT "2026 The reversi authors")
set(CPACK_PACKAGE_CONTACT "Reversi maintainers <maintainers@users.noreply.c-seed-b073e730.example>"
    CACHE STRING "Maintainer named in the packages")

if(WIN32)
    # One folder to unpack and play in: the game reads the Help.txt beside it when the folder
    # it is started from has none. Help.txt goes as it is, the text the game shows; the
    # documents for Windows users end their lines in CR LF, as Windows text files do (Notepad
    # before Windows 10 1809 shows a file of LF line ends as one long line).
    install(TARGETS reversi RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/Help.txt DESTINATION .)
    # Installs source as name, every line ended in CR LF. Not configure_file's NEWLINE_STYLE:
    # it leaves the line ends of the values it puts in as they are.
    function(reversi_windows_text source name)
        file(READ ${source} text)
        string(REPLACE "\r\n" "\n" text "${text}")
        string(REPLACE "\n" "\r\n" text "${text}")
        file(WRITE ${PROJECT_BINARY_DIR}/CMakeFiles/${name} "${text}")
        # Copied only when it changes, so that a configure alone does not make it again.
        configure_file(${PROJECT_BINARY_DIR}/CMakeFiles/${name} ${PROJECT_BINARY_DIR}/doc/${name}
                       COPYONLY)
        install(FILES ${PROJECT_BINARY_DIR}/doc/${name} DESTINATION .)
    endfunction()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
    reversi_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
    reversi_windows_text(${reversi_changelog} CHANGELOG.txt)
    set(REVERSI_README_NOTICES "")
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
                           ${PROJECT_BINARY_DIR}/CMakeFiles/NOTICES.txt.in @ONLY)
            reversi_windows_text(${PROJECT_BINARY_DIR}/CMakeFiles/NOTICES.txt.in NOTICES.txt)
            string(CONCAT REVERSI_README_NOTICES " reversi.exe holds parts\n"
                          "of GCC's and mingw-w64's runtime libraries, whose notices are in\n"
                          "NOTICES.txt.")
        else()
            message(WARNING "${REVERSI_MINGW_COPYRIGHT} not found: the package will lack the "
                            "notices of the mingw-w64 runtime (set REVERSI_MINGW_COPYRIGHT)")
        endif()
    endif()
    # The README for Windows users: how to start the game, where its files are, how to
    # remove it; the sources' README is about building on Debian.
    configure_file(${PROJECT_SOURCE_DIR}/doc/readme-windows.txt.in
                   ${PROJECT_BINARY_DIR}/CMakeFiles/README.txt.in @ONLY)
    reversi_windows_text(${PROJECT_BINARY_DIR}/CMakeFiles/README.txt.in README.txt)
else()
    # Debian's policy: a program must not rely on anything under share/doc, so the copy of
    # Help.txt the game reads, found from its own place, is in the game's data folder.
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
    install(FILES ${PROJECT_SOURCE_DIR}/Help.txt ${PROJECT_BINARY_DIR}/doc/copyright
            DESTINATION ${CMAKE_INSTALL_DOCDIR})

    configure_file(${PROJECT_SOURCE_DIR}/doc/reversi.6.in ${PROJECT_BINARY_DIR}/doc/reversi.6
                   @ONLY)
    # Compressed, as man-db reads them and as Debian's policy asks; -n leaves out the name
    # and time stamp, so the same file gives the same bytes.
    find_program(REVERSI_GZIP gzip)
    if(REVERSI_GZIP)
        set(reversi_compressed)
        foreach(source ${PROJECT_BINARY_DIR}/doc/reversi.6 ${reversi_changelog}
                       ${REVERSI_INSTALLED_README})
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
        install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz ${PROJECT_BINARY_DIR}/doc/README.md.gz
                DESTINATION ${CMAKE_INSTALL_DOCDIR})
    else()
        install(FILES ${PROJECT_BINARY_DIR}/doc/reversi.6
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
        install(FILES ${reversi_changelog} ${REVERSI_INSTALLED_README}
                DESTINATION ${CMAKE_INSTALL_DOCDIR})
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

# Every file in a package dated at the release, unless the builder asks for another moment.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
     "    set(ENV{SOURCE_DATE_EPOCH} ${REVERSI_RELEASE_EPOCH})\n"
     "endif()\n")

# The source archive, `cpack --config CPackSourceConfig.cmake`: the files of the repository, as
# a clone has them, less what .gitignore leaves out (build folders, a history of games played).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME reversi-${PROJECT_VERSION})
# The patterns are matched against whole paths: anchored at the sources, as the folder that
# holds them may have any name. CPack is handed every value as it stands here.
set(CPACK_VERBATIM_VARIABLES ON)
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" reversi_sources "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${reversi_sources}/\\.git(/|$)" "^${reversi_sources}/build[^/]*/"
    "^${reversi_sources}/GameHistory\\.txt$" "^${reversi_sources}/fuzz-corpus-run/" "\\.swp$"
    "~$")

include(CPack)
