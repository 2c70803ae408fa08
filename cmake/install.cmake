# Installation and packages:
#   cmake --install build [--prefix DIR]    the game in bin/, its docs and man page in share/
#   cd build && cpack -G DEB                a Debian package, the game in /usr/games
include(GNUInstallDirs)

install(TARGETS reversi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/Help.txt ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT WIN32)
    # Compressed, as man-db reads it and as Debian's policy asks; -n leaves out the name and
    # time stamp, so the same page gives the same bytes.
    set(reversi_man_page ${PROJECT_SOURCE_DIR}/doc/reversi.6)
    find_program(REVERSI_GZIP gzip)
    if(REVERSI_GZIP)
        set(reversi_man_gz ${PROJECT_BINARY_DIR}/doc/reversi.6.gz)
        add_custom_command(
            OUTPUT ${reversi_man_gz}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
            COMMAND ${REVERSI_GZIP} -9 -n -c ${reversi_man_page} > ${reversi_man_gz}
            DEPENDS ${reversi_man_page}
            COMMENT "Compressing the man page"
            VERBATIM)
        add_custom_target(reversi_man ALL DEPENDS ${reversi_man_gz})
        install(FILES ${reversi_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    else()
        install(FILES ${reversi_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    endif()
endif()

# Package metadata.
set(CPACK_PACKAGE_NAME reversi)
set(CPACK_PACKAGE_VENDOR "Reversi maintainers")
set(CPACK_PACKAGE_CONTACT "Reversi maintainers <maintainers@users.noreply.c-seed-b073e730.example>"
    CACHE STRING "Maintainer named in the packages")
# Not the project description: Debian wants a summary that does not start with the name.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classic disc-flipping board game for the terminal")
# Lines kept short, as Debian's tools show them unwrapped.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "The board game Reversi in a text terminal, for one player against the"
    "computer, Robat, or for two people at one keyboard, on a square board of"
    "any even size drawn with UTF-8 box-drawing characters. Every finished game"
    "is recorded in GameHistory.txt in the folder the game is started from.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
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
# every generator; the Debian package moves the game once CPack has installed it.
set(reversi_games_script ${PROJECT_BINARY_DIR}/cpack_debian_games.cmake)
file(WRITE ${reversi_games_script} "set(bindir \"${CMAKE_INSTALL_BINDIR}\")\n" [=[
if(CPACK_GENERATOR STREQUAL "DEB")
    set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
    file(MAKE_DIRECTORY "${root}/games")
    file(RENAME "${root}/${bindir}/reversi" "${root}/games/reversi")
    file(GLOB left "${root}/${bindir}/*")
    if(NOT left)
        file(REMOVE_RECURSE "${root}/${bindir}")
    endif()
endif()
]=])
set(CPACK_PRE_BUILD_SCRIPTS ${reversi_games_script})

include(CPack)
