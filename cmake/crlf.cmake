# Copies INPUT to OUTPUT with every line ended by CR LF, the last one too
# (and no empty lines after it).
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P crlf.cmake
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}\n")
file(WRITE ${OUTPUT} "${text}")
