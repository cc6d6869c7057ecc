# Run by CPack on the files it is about to package. Debian keeps games in /usr/games, where its
# players' PATH looks; the data stays in /usr/share/kestrava, which is as near to /usr/games as
# to /usr/bin, so the game still finds it. The programs lose their symbols and the notes a
# package has no use for, as Debian's own packages do.
set(usr ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(RENAME ${usr}/bin ${usr}/games)
file(GLOB programs ${usr}/games/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_KESTRAVA_STRIP} --remove-section=.comment --remove-section=.note
                          ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
