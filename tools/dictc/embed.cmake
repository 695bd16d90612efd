# Writes a binary file as a C++ header with one static byte array.
# cmake -DIN=file -DOUT=header -DNAME=array -P embed.cmake
file(READ ${IN} _hex HEX)
string(LENGTH "${_hex}" _len)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " _bytes "${_bytes}")
file(WRITE ${OUT}.tmp "// Generated from ${IN}; do not edit.\n#pragma once\n#include <stdint.h>\nstatic const uint8_t ${NAME}[] = {\n    ${_bytes}\n};\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
