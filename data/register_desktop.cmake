# Run by `cmake --install`: the desktop learns of the new file type and of the editor that
# opens it once its databases are rebuilt. Done here for an install into a folder the desktop
# reads (/usr, /usr/local, ~/.local) that is not staged with DESTDIR; anywhere else the
# install says what to run once the files are where the desktop looks.
set(share "${CMAKE_INSTALL_PREFIX}/share")
set(read_by_desktop FALSE)
foreach(prefix /usr /usr/local "$ENV{HOME}/.local")
  if(CMAKE_INSTALL_PREFIX STREQUAL prefix)
    set(read_by_desktop TRUE)
  endif()
endforeach()
if(read_by_desktop AND "$ENV{DESTDIR}" STREQUAL "")
  find_program(UPDATE_MIME update-mime-database)
  find_program(UPDATE_DESKTOP update-desktop-database)
  if(UPDATE_MIME)
    execute_process(COMMAND "${UPDATE_MIME}" "${share}/mime")
  endif()
  if(UPDATE_DESKTOP)
    execute_process(COMMAND "${UPDATE_DESKTOP}" -q "${share}/applications")
  endif()
  if(UPDATE_MIME AND UPDATE_DESKTOP)
    message(STATUS "Registered the file type text/x-ansi and the editor for it")
  else()
    message(STATUS "To register the file type, install shared-mime-info and desktop-file-utils "
                   "and run: update-mime-database ${share}/mime; "
                   "update-desktop-database ${share}/applications")
  endif()
else()
  message(STATUS "To register the file type where the files finally live (PREFIX/share in "
                 "XDG_DATA_DIRS), run: update-mime-database PREFIX/share/mime; "
                 "update-desktop-database PREFIX/share/applications (here PREFIX is "
                 "${CMAKE_INSTALL_PREFIX})")
endif()
