# Writes the digest list beside the packs in DIR: one "<sha256>  <name>" line a pack, as sha256sum writes it,
# so the game can tell a pack from a damaged or swapped one. Run as: cmake -DDIR=... -P digests.cmake
file(GLOB packs "${DIR}/video*.tar")
list(SORT packs)
set(list "")
foreach(pack IN LISTS packs)
  file(SHA256 "${pack}" digest)
  get_filename_component(name "${pack}" NAME)
  string(APPEND list "${digest}  ${name}\n")
endforeach()
file(WRITE "${DIR}/SHA256SUMS.new" "${list}")
file(RENAME "${DIR}/SHA256SUMS.new" "${DIR}/SHA256SUMS")
