# The browser build (emcmake cmake): site/ becomes a static folder any web server can serve,
# with our own index.html (the toolchain's generated page is not used), the page's script,
# the program's .js and .wasm, and the font modules and TheDraw fonts.
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
file(GLOB FONT_MODULES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fonts/*.chr ${CMAKE_SOURCE_DIR}/fonts/*.tdf)

add_executable(ansimal_web ${CMAKE_SOURCE_DIR}/src/web_main.cpp ${WEB_SOURCES})
set_target_properties(ansimal_web PROPERTIES OUTPUT_NAME ansimal SUFFIX .js
                                             RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_compile_options(ansimal_web PRIVATE -Wall -Wextra)
# The program's waits return to the browser (ASYNCIFY); its stack between waits is deep
# through the menus and dialogs, hence the larger save area.
# emmalloc: the small allocator, as the page allocates little and seldom.
target_link_options(ansimal_web PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sMALLOC=emmalloc
                    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -lidbfs.js)
target_link_libraries(ansimal_web PRIVATE ansimal_program ansimal_host)

set(FONT_LIST "")
foreach(font ${FONT_MODULES})
  get_filename_component(name ${font} NAME)
  string(APPEND FONT_LIST "\"${name}\",")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/fonts.js.in "// The font modules the page puts into D:.\nwindow.AnsimalFonts = [${FONT_LIST}];\n")
configure_file(${CMAKE_BINARY_DIR}/fonts.js.in ${SITE_DIR}/fonts.js COPYONLY)
add_custom_command(TARGET ansimal_web POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html
                           ${CMAKE_SOURCE_DIR}/web/page.js ${SITE_DIR}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${SITE_DIR}/fonts
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${FONT_MODULES} ${SITE_DIR}/fonts
                   VERBATIM)
set_property(TARGET ansimal_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html
                                                           ${CMAKE_SOURCE_DIR}/web/page.js)

# The headless unit tests, run by node: the same sources as the desktop's, on the real files
# of the machine (NODERAWFS), without ASYNCIFY since the headless host never waits for real.
# Tests of PNG files need libpng, which this toolchain cannot bring offline; they stay with
# the desktop build. GoogleTest is built from the sources Debian ships.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the browser tests")
if(EXISTS ${GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
  file(GLOB_RECURSE WASM_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  list(FILTER WASM_TEST_SOURCES EXCLUDE REGEX "/tests/e2e/")
  list(FILTER WASM_TEST_SOURCES EXCLUDE REGEX "/tests/hosts/sdl/")  # the window host is no part of the page
  # Faults made by the operating system (mount namespaces, full and read-only disks, killed
  # processes) need fork and mount, which a page's runtime has not.
  list(REMOVE_ITEM WASM_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/files/save_faults_test.cpp)
  # The collaboration server runs on the desktop only; so do the tests that start it.
  list(FILTER WASM_TEST_SOURCES EXCLUDE REGEX "/tests/server/")
  list(REMOVE_ITEM WASM_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/room_server.cpp
              ${CMAKE_SOURCE_DIR}/tests/joint/joint_session_test.cpp)
  foreach(test_src ${WASM_TEST_SOURCES})
    file(STRINGS ${test_src} uses_png REGEX "#include \"hosts/png.h\"")
    if(uses_png)
      list(REMOVE_ITEM WASM_TEST_SOURCES ${test_src})
    endif()
  endforeach()
  add_executable(ansimal_tests ${WASM_TEST_SOURCES})
  target_include_directories(ansimal_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(ansimal_tests PRIVATE -Wall -Wextra)
  target_compile_definitions(ansimal_tests PRIVATE ANSIMAL_TEST_DIR="${CMAKE_SOURCE_DIR}/tests"
                                                   ANSIMAL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_options(ansimal_tests PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
                      -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
  target_link_libraries(ansimal_tests PRIVATE ansimal_program ansimal_headless ansimal_host gtest)
  # Plain node: the toolchain's default adds a flag that newer node refuses.
  find_program(NODE_EXECUTABLE node REQUIRED)
  set_target_properties(ansimal_tests PROPERTIES CROSSCOMPILING_EMULATOR ${NODE_EXECUTABLE})
  enable_testing()
  include(GoogleTest)
  # Cases left to the desktop build, as node's runtime here cannot make their conditions:
  # FIFOs and devices (/dev/full for a full disk), files unreadable by mode, locks held by
  # another process, hard links, folders deeper than PATH_MAX, files of 2 GB (its file calls
  # take offsets below 2 GB only), files of another user, file times set by utimes (it stores
  # none that stat gives back), and the desktop programs run as processes of their own.
  set(OS_FAULT_CASES
      Files.ReadAnsiThatFailsLeavesThePictureAndColours  # a FIFO
      Files.ExistsForOverwriteAndReadable                # an unreadable file
      Dos.OpenErrorsAndNothingHangs                      # a FIFO
      Dos.ShortWriteIsDiskWriteError                     # /dev/full
      Dos.RegularFileAndReadableTable                    # a FIFO, an unreadable file
      Dos.SaveThatRunsOutOfSpaceKeepsTheOldFileAndNoTempFile  # a full disk
      Dos.SaveRemovesStaleTempFilesOfAKilledEditorOnly   # a lock held by a live editor
      Dos.SaveRemovesOnlyItsOwnTempFilesNeverAUsersLookAlike  # a hard link
      Dos.StartFolderDeeperThanPathMaxIsKeptAndNeverTheRoot   # a folder deeper than PATH_MAX
      StartFile.IsOpenedAsOpenWouldOpenIt                # a FIFO
      LoadFontModule.AModuleIsReadOnceAndOnlyUpToTheLimit  # 2 GB files
      TextGenerator.AHugeFontModuleIsRefusedWithTheBox   # a 2 GB file
      StartFile.AHugeFileThatIsNoPictureIsRefusedWithTheErrorBox  # a 6 GB file
      Files.ReadAnsiStopsAtTheBoundOfAPictureAndAtAnEndSignal     # a 6 GB file, a forked child
      Dos.SaveThroughAnotherUsersLinkInAStickyFolderIsRefused    # a link owned by another user
      Recovery.ManyLeftCopiesAreAnsweredWithOneQuestionAndOneReport  # file times (utimes)
      SauceFiles.TheConverterKeepsTheRecordAndShowsItsFields  # runs the desktop converter
      CommandLine.*                                      # runs the desktop editor
      ConvertInputs.*                                    # runs the desktop converter
      ConvertSauce.*                                     # runs the desktop converter
      TdfConvert.*)                                      # runs the desktop converter
  list(JOIN OS_FAULT_CASES ":" skipped)
  gtest_discover_tests(ansimal_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
                       TEST_FILTER "-${skipped}")
endif()
