# Writes the site's service worker (page/sw.js.in) with the list of every file of the site folder, each with
# its size and SHA-256, and the build's stamp: a digest of them all, so it changes with any file and only then.
# cmake -DSITE=folder -DTEMPLATE=sw.js.in -P service_worker.cmake
file(GLOB_RECURSE FILES RELATIVE ${SITE} ${SITE}/*)
list(FILTER FILES EXCLUDE REGEX "^sw\\.js(\\.new)?$")
list(SORT FILES)
set(list "")
set(all "")
foreach(name ${FILES})
  file(SHA256 ${SITE}/${name} digest)
  file(SIZE ${SITE}/${name} size)
  string(APPEND list "\n  { name: '${name}', size: ${size}, sha256: '${digest}' },")
  string(APPEND all "${name}:${digest};")
endforeach()
string(SHA256 stamp "${all}")
string(SUBSTRING ${stamp} 0 16 STAMP)
set(FILES "[${list}\n]")
configure_file(${TEMPLATE} ${SITE}/sw.js.new @ONLY)
file(RENAME ${SITE}/sw.js.new ${SITE}/sw.js)
