# Runs the perft tool (-DPERFT=path; through -DEMULATOR=program when cross-built) with every
# kind of bad argument list and checks that each gets the usage message on standard error,
# nothing on standard output, and exit status 2.
set(failures 0)

function(expect_refused label)
    execute_process(COMMAND ${EMULATOR} "${PERFT}" ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^usage: perft SIZE DEPTH\r?\n")
        message(SEND_ERROR "${label}: status ${status}, stdout [${out}], stderr [${err}]")
        math(EXPR count "${failures} + 1")
        set(failures ${count} PARENT_SCOPE)
    endif()
endfunction()

# One case per line: what is wrong, then the arguments ("|" between them).
set(cases
    "no arguments:"
    "depth missing:8"
    "one argument too many:8|9|1"
    "size not a number:x|3"
    "depth not a number:8|x"
    "trailing characters:8|3x"
    "leading blank: 8|3"
    "not a whole number:8.0|3"
    "odd size:7|3"
    "negative size:-2|3"
    "size above the largest board:102|3"
    "size beyond int:99999999999|3"
    "negative depth:8|-1")
foreach(entry IN LISTS cases)
    string(FIND "${entry}" ":" colon)
    string(SUBSTRING "${entry}" 0 ${colon} label)
    math(EXPR start "${colon} + 1")
    string(SUBSTRING "${entry}" ${start} -1 arguments)
    string(REPLACE "|" ";" argv "${arguments}")
    expect_refused("${label}" ${argv})
endforeach()
# An empty argument does not survive a list; give it on its own.
execute_process(COMMAND ${EMULATOR} "${PERFT}" "" 3 RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR NOT err MATCHES "^usage: perft SIZE DEPTH\r?\n")
    message(SEND_ERROR "empty size: status ${status}, stdout [${out}], stderr [${err}]")
    math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} bad argument lists were not refused")
endif()
