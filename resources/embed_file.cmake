# Writes OUTPUT, a C++ source that holds the bytes of INPUT as an array.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include \"resources/embedded_image.h\"\n\nalignas(16) const unsigned char embeddedImage[${size}] = {\n${bytes}};\nconst std::size_t embeddedImageSize = ${size};\n")
