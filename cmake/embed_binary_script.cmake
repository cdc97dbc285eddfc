# Writes a data file's bytes as a C++ array (called by qvn_embed_binary).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${HEADER} "// Generated from ${INPUT}; do not edit.\n#pragma once\n#include <array>\n#include <cstdint>\nnamespace ${NAMESPACE} {\nextern const std::array<uint8_t, ${size}> ${SYMBOL};\n}\n")
file(WRITE ${SOURCE} "// Generated from ${INPUT}; do not edit.\n#include \"embedded/${SYMBOL}.h\"\nnamespace ${NAMESPACE} {\nconst std::array<uint8_t, ${size}> ${SYMBOL} = {\n${bytes}\n};\n}\n")
