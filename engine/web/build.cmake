# The browser build (emscripten): core, toolkit, screens and app build from their own folders as on the
# desktop; the engine is its shared files with engine/web's backends in place of engine/desktop's.
# tools/web/build explains the inputs:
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
add_library(velmi_engine STATIC ${VELMI_ENGINE_SOURCES})
target_include_directories(velmi_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmi_engine PUBLIC nlohmann_json::nlohmann_json PRIVATE velmi_web_libs)
# Static libraries are linked in order: the browser's libraries come after everything that uses them.
target_link_libraries(velmi_engine INTERFACE velmi_web_libs)

set(VELMI_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
foreach(dir toolkit/base core toolkit screens app)
  add_subdirectory(${dir})
endforeach()

# The assets in two packages, so that the title screen waits for its own files only. index.data holds what
# first_assets.txt names and is loaded before the game starts; index.late.data holds the rest, and the page
# loads it once the title shows (late.js), while the game treats its files as on their way.
file(STRINGS ${engine_dir}/web/first_assets.txt first_rules REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${engine_dir}/web/first_assets.txt)
file(GLOB_RECURSE web_assets RELATIVE ${VELMI_WEB_ASSETS} CONFIGURE_DEPENDS ${VELMI_WEB_ASSETS}/*)
# Left out, as the game never opens them: icons/ and web/ (the desktop menus' icons and the page's own, the
# manifest's and the favicon), and the bold cut with its fallback, as the engine draws all text in the
# regular one (engine/text.cpp): some 0.5 MB the title screen would wait for.
list(FILTER web_assets EXCLUDE REGEX "^(icons|web)/|^fonts/(EBGaramond12-Bold|LinLibertine)")
list(SORT web_assets)
set(first_package)
set(late_package)
set(late_sources)
foreach(asset ${web_assets})
  set(first FALSE)
  foreach(rule ${first_rules})
    string(REGEX REPLACE "^!" "" start "${rule}")
    string(FIND "${asset}" "${start}" at)
    if(at EQUAL 0)
      if(rule MATCHES "^!")
        set(first FALSE)
      else()
        set(first TRUE)
      endif()
    endif()
  endforeach()
  # file_packager reads "@" as the end of the source path; a literal one is written twice.
  string(REPLACE "@" "@@" escaped "${asset}")
  if(first)
    list(APPEND first_package "SHELL:--preload-file '${VELMI_WEB_ASSETS}/${escaped}@/assets/${escaped}'")
  else()
    list(APPEND late_package --preload "${VELMI_WEB_ASSETS}/${escaped}@/assets/${escaped}")
    list(APPEND late_sources ${VELMI_WEB_ASSETS}/${asset})
  endif()
endforeach()

# The second package is packed by emscripten's file_packager; its loader is the page's own (late.js), which
# reads the list of files and where each lies from late_package.js.
find_program(VELMI_FILE_PACKAGER file_packager HINTS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools
             REQUIRED)
set(site_dir ${CMAKE_BINARY_DIR}/site)
set(late_list ${CMAKE_BINARY_DIR}/late_package.js)
add_custom_command(
  OUTPUT ${site_dir}/index.late.data ${late_list}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site_dir}
  COMMAND ${VELMI_FILE_PACKAGER} ${site_dir}/index.late.data ${late_package} --separate-metadata --no-node
          --js-output=${CMAKE_BINARY_DIR}/late_loader.js
  COMMAND ${CMAKE_COMMAND} -DMETADATA=${CMAKE_BINARY_DIR}/late_loader.js.metadata -DOUT=${late_list}
          -P ${engine_dir}/web/late_package.cmake
  DEPENDS ${late_sources} ${engine_dir}/web/first_assets.txt ${engine_dir}/web/late_package.cmake
  COMMENT "Packing the assets that follow the title screen"
  VERBATIM)
add_custom_target(velmi_late_package DEPENDS ${site_dir}/index.late.data ${late_list})
add_dependencies(velmi velmi_late_package)

# The page: index.html, index.js, index.wasm, index.data, index.late.data and favicon.png, one static folder.
set(page_dir ${engine_dir}/web/page)
set(favicon ${VELMI_WEB_ASSETS}/icons/hicolor/64x64/apps/it.brinelle.velmi.png)
add_custom_command(
  OUTPUT ${site_dir}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${favicon} ${site_dir}/favicon.png
  DEPENDS ${favicon}
  VERBATIM)
add_custom_target(velmi_favicon DEPENDS ${site_dir}/favicon.png)
add_dependencies(velmi velmi_favicon)
# SDL built outside emscripten needs these of emscripten's own JavaScript; a file keeps their "$" from the shell.
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set_target_properties(velmi PROPERTIES OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${site_dir})
target_link_options(velmi PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sFETCH=1 -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sENVIRONMENT=web
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall]"
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
  --shell-file ${page_dir}/shell.html
  # Options given more than once are kept whole (CMake would fold the repeats into one).
  "SHELL:--pre-js ${late_list}" "SHELL:--pre-js ${page_dir}/pre.js" "SHELL:--pre-js ${page_dir}/storage.js"
  "SHELL:--pre-js ${page_dir}/late.js" "SHELL:--pre-js ${page_dir}/phone.js" "SHELL:--pre-js ${page_dir}/offline.js"
  ${first_package})
set_property(TARGET velmi APPEND PROPERTY LINK_DEPENDS ${page_dir}/shell.html ${page_dir}/pre.js
             ${page_dir}/storage.js ${page_dir}/late.js ${page_dir}/phone.js ${page_dir}/offline.js ${late_list})
# The first package goes into index.data at link time: a changed asset links the page again.
foreach(asset ${web_assets})
  set_property(TARGET velmi APPEND PROPERTY LINK_DEPENDS ${VELMI_WEB_ASSETS}/${asset})
endforeach()

# Installable and playable without the network: the web app manifest with its icons, and the service worker
# that keeps every file of this build (made last, as it lists them all with their digests).
set(site_icons ${site_dir}/icons/velmi-192.png ${site_dir}/icons/velmi-512.png ${site_dir}/icons/velmi-maskable-512.png)
add_custom_command(
  OUTPUT ${site_dir}/manifest.webmanifest ${site_icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site_dir}/icons
  COMMAND ${CMAKE_COMMAND} -E copy ${page_dir}/manifest.webmanifest ${site_dir}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${VELMI_WEB_ASSETS}/icons/hicolor/192x192/apps/it.brinelle.velmi.png
          ${site_dir}/icons/velmi-192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${VELMI_WEB_ASSETS}/icons/hicolor/512x512/apps/it.brinelle.velmi.png
          ${site_dir}/icons/velmi-512.png
  COMMAND ${CMAKE_COMMAND} -E copy ${VELMI_WEB_ASSETS}/web/velmi-maskable-512.png
          ${site_dir}/icons/velmi-maskable-512.png
  DEPENDS ${page_dir}/manifest.webmanifest ${VELMI_WEB_ASSETS}/icons/hicolor/192x192/apps/it.brinelle.velmi.png
          ${VELMI_WEB_ASSETS}/icons/hicolor/512x512/apps/it.brinelle.velmi.png
          ${VELMI_WEB_ASSETS}/web/velmi-maskable-512.png
  VERBATIM)
# It lists every file in the site folder: a file the build adds there must be made before it (DEPENDS).
add_custom_command(
  OUTPUT ${site_dir}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${site_dir} -DTEMPLATE=${page_dir}/sw.js.in
          -P ${engine_dir}/web/service_worker.cmake
  DEPENDS ${site_dir}/index.html ${site_dir}/index.late.data ${site_dir}/manifest.webmanifest ${site_icons}
          ${site_dir}/favicon.png
          ${page_dir}/sw.js.in ${engine_dir}/web/service_worker.cmake
  COMMENT "Listing the site's files for its service worker"
  VERBATIM)
add_custom_target(velmi_service_worker ALL DEPENDS ${site_dir}/sw.js)
add_dependencies(velmi_service_worker velmi)
