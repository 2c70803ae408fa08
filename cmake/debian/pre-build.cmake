# Run by CPack once it has installed the files for a package, before it packs them. For the
# Debian package it makes the tree what Debian's policy asks of a game: the program in
# /usr/games, stripped as dh_strip would strip it, Help.txt in the documents only as a link to
# the copy the game reads, and lintian's overrides beside it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/${CPACK_REVERSI_BINDIR}/reversi" "${root}/games/reversi")
file(GLOB left "${root}/${CPACK_REVERSI_BINDIR}/*")
if(NOT left)
    file(REMOVE_RECURSE "${root}/${CPACK_REVERSI_BINDIR}")
endif()

execute_process(
    COMMAND "${CPACK_REVERSI_STRIP}" --remove-section=.comment --remove-section=.note
            --strip-unneeded "${root}/games/reversi"
    COMMAND_ERROR_IS_FATAL ANY)

set(doc_help "${root}/${CPACK_REVERSI_DOCDIR}/Help.txt")
file(REMOVE "${doc_help}")
file(RELATIVE_PATH target "${root}/${CPACK_REVERSI_DOCDIR}"
     "${root}/${CPACK_REVERSI_DATADIR}/Help.txt")
file(CREATE_LINK "${target}" "${doc_help}" SYMBOLIC)

configure_file("${CPACK_REVERSI_LINTIAN_OVERRIDES}" "${root}/share/lintian/overrides/reversi"
               COPYONLY)
