# The browser build (emcmake cmake): site/ becomes a static folder any web server can serve,
# with our own index.html (the toolchain's generated page is not used), the page's script,
# the program's .js and .wasm, and the font modules.
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
file(GLOB FONT_MODULES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fonts/*.chr)

add_executable(ansimal_web ${WEB_SOURCES})
set_target_properties(ansimal_web PROPERTIES OUTPUT_NAME ansimal SUFFIX .js
                                             RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_compile_options(ansimal_web PRIVATE -Wall -Wextra)
# The program's waits return to the browser (ASYNCIFY); its stack between waits is deep
# through the menus and dialogs, hence the larger save area.
target_link_options(ansimal_web PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
                    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -lidbfs.js)
target_link_libraries(ansimal_web PRIVATE ansimal_host)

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
