# stellpult-check on what is not a plain layout file: standard input, the
# help, a FIFO, a device, an oversized file. Nothing may hang (TIMEOUT).
set(work ${WORK}/checker-inputs)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

function(expect what status_wanted pattern)
    if(NOT status EQUAL status_wanted OR NOT "${out}${err}" MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: expected exit status ${status_wanted} and \"${pattern}\", "
                            "got ${status}\n${out}${err}")
    endif()
endfunction()

execute_process(COMMAND ${CHECKER} --help OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 20)
expect("--help" 0 "^Aufruf: stellpult-check \\[--json\\] GLEISPLANDATEI")

# Standard input gives the same report as the file.
execute_process(COMMAND ${CHECKER} --json ${SOURCE}/data/checker_sample.txt OUTPUT_VARIABLE fromFile TIMEOUT 20)
execute_process(COMMAND ${CHECKER} --json - INPUT_FILE ${SOURCE}/data/checker_sample.txt
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 20)
expect("standard input" 1 "\"scale\"")
if(NOT out STREQUAL fromFile)
    message(FATAL_ERROR "standard input and file disagree:\n${out}\n---\n${fromFile}")
endif()

execute_process(COMMAND mkfifo ${work}/fifo.txt)
file(CREATE_LINK /dev/zero ${work}/null.txt SYMBOLIC)
file(WRITE ${work}/gross.txt "")
execute_process(COMMAND truncate -s 4194305 ${work}/gross.txt)
foreach(case "fifo.txt;keine normale Datei" "null.txt;keine normale Datei" "gross.txt;zu gro.* \\(mehr als 4 MiB\\)")
    list(GET case 0 name)
    list(GET case 1 reason)
    execute_process(COMMAND ${CHECKER} ${work}/${name} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
                    TIMEOUT 20)
    expect(${name} 2 "${name} l.*sst sich nicht lesen: ${reason}")
endforeach()
execute_process(COMMAND ${CHECKER} - INPUT_FILE ${work}/gross.txt OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE status TIMEOUT 20)
expect("oversized standard input" 2 "die Standardeingabe l.*sst sich nicht lesen: zu gro")
file(REMOVE_RECURSE ${work})
