# Writes the second package's list (each file's path and where its bytes lie in index.late.data, the
# package's size and a stamp that changes with each packing) as a script the page carries.
# cmake -DMETADATA=file_packager's .metadata -DOUT=late_package.js -P late_package.cmake
file(READ ${METADATA} metadata)
string(STRIP "${metadata}" metadata)
file(WRITE ${OUT}.new "// Made by the build: the second package of assets (late.js loads it).\nModule.velmiLatePackage = ${metadata};\n")
file(RENAME ${OUT}.new ${OUT})
