# The browser build (emscripten): core, toolkit, screens and app build from their own folders as on the
# desktop; the engine is the same files less the desktop's own backends (curl, FFmpeg, starting programs, the
# blocking loop), with engine/web's backends in their place. tools/web/build explains the inputs:
#   VELMI_WEB_LIBS    the prefix of the browser's libraries (tools/web/build-libs.sh)
#   VELMI_WEB_ASSETS  the generated assets folder of a desktop build
if(NOT VELMI_WEB_LIBS OR NOT EXISTS ${VELMI_WEB_LIBS}/lib/libSDL2.a)
  message(FATAL_ERROR "VELMI_WEB_LIBS must name the folder tools/web/build-libs.sh printed")
endif()
if(NOT VELMI_WEB_ASSETS OR NOT EXISTS ${VELMI_WEB_ASSETS})
  message(FATAL_ERROR "VELMI_WEB_ASSETS must name a desktop build's assets folder")
endif()

# C++ exceptions are caught in the game (damaged files, a bad font), so they must be caught here too.
add_compile_options(-sDISABLE_EXCEPTION_CATCHING=0)
add_link_options(-sDISABLE_EXCEPTION_CATCHING=0)

# The JSON library is header-only: its Debian headers serve as they are.
set(web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_include})
file(CREATE_LINK /usr/include/nlohmann ${web_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${web_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# Linked by their paths: emscripten reads -lSDL2_mixer and the like as requests for its own ports.
add_library(velmi_web_libs INTERFACE)
target_include_directories(velmi_web_libs SYSTEM INTERFACE ${VELMI_WEB_LIBS}/include ${VELMI_WEB_LIBS}/include/SDL2)
foreach(lib SDL2_image SDL2_ttf freetype SDL2_mixer SDL2 box2d archive)
  target_link_libraries(velmi_web_libs INTERFACE ${VELMI_WEB_LIBS}/lib/lib${lib}.a)
endforeach()

set(engine_dir ${CMAKE_SOURCE_DIR}/engine)
file(GLOB VELMI_ENGINE_SOURCES CONFIGURE_DEPENDS ${engine_dir}/*.cpp ${engine_dir}/web/*.cpp)
list(REMOVE_ITEM VELMI_ENGINE_SOURCES ${engine_dir}/http.cpp ${engine_dir}/video_decoder.cpp
     ${engine_dir}/url_opener.cpp ${engine_dir}/frame_loop.cpp ${engine_dir}/video.cpp ${engine_dir}/digest.cpp
     ${engine_dir}/threads.cpp ${engine_dir}/music_stream.cpp)
add_library(velmi_engine STATIC ${VELMI_ENGINE_SOURCES})
target_include_directories(velmi_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmi_engine PUBLIC nlohmann_json::nlohmann_json PRIVATE velmi_web_libs)
# Static libraries are linked in order: the browser's libraries come after everything that uses them.
target_link_libraries(velmi_engine INTERFACE velmi_web_libs)

set(VELMI_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
foreach(dir core toolkit screens app)
  add_subdirectory(${dir})
endforeach()

# The page: index.html, index.js, index.wasm and index.data (the assets), one static folder.
set(page_dir ${engine_dir}/web/page)
# SDL built outside emscripten needs these of emscripten's own JavaScript; a file keeps their "$" from the shell.
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set_target_properties(velmi PROPERTIES OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
target_link_options(velmi PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sENVIRONMENT=web
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall]"
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
  --shell-file ${page_dir}/shell.html --pre-js ${page_dir}/pre.js
  --preload-file ${VELMI_WEB_ASSETS}@/assets)
set_property(TARGET velmi APPEND PROPERTY LINK_DEPENDS ${page_dir}/shell.html ${page_dir}/pre.js)
# The assets go into index.data at link time: a changed asset links the page again.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS ${VELMI_WEB_ASSETS}/*)
set_property(TARGET velmi APPEND PROPERTY LINK_DEPENDS ${web_assets})
