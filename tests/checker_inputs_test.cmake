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
expect("--help" 0 "^Aufruf: stellpult-check \\[--json\\] KONFIGURATIONSDATEI")
execute_process(COMMAND ${CHECKER} --version OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 20)
expect("--version" 0 "^stellpult-check [0-9]+\\.[0-9]+\\.[0-9]+\n$")
execute_process(COMMAND ${CHECKER} --frage OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 20)
expect("an unknown option" 2 "Aufruf: stellpult-check")

# A line the panel does not use never passes as clean: exit status 1.
foreach(lost "wieche 1 2 9 12 11 12 11 10 a" "Weiche 1 2 9 12 11 12 11 10 a" "agleis\t19 20 1 1 2 2 c"
             " weiche 1 2 9 12 11 12 11 10 a" "agleis 19  20 1 1 2 2 c")
    file(WRITE ${work}/lost.txt "gleis 1 1 2 1 0\n${lost}\n")
    execute_process(COMMAND ${CHECKER} ${work}/lost.txt OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
                    TIMEOUT 20)
    expect("the lost line \"${lost}\"" 1 "Zeile 2:")
endforeach()
file(WRITE ${work}/clean.txt "gleis 1 1 2 1 0\n  ' eingerückt\nmassstab 360\n")
execute_process(COMMAND ${CHECKER} ${work}/clean.txt OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
                TIMEOUT 20)
expect("an indented comment and massstab" 0 "Keine Beanstandungen")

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
    # For scripts the reason comes as JSON too.
    execute_process(COMMAND ${CHECKER} --json ${work}/${name} OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE status TIMEOUT 20)
    string(JSON error ERROR_VARIABLE notJson GET "${out}" error)
    string(JSON file ERROR_VARIABLE notJson2 GET "${out}" file)
    if(NOT status EQUAL 2 OR notJson OR notJson2 OR NOT error MATCHES "${reason}" OR NOT file STREQUAL "${work}/${name}")
        message(FATAL_ERROR "--json on ${name}: expected exit status 2 and JSON with the reason, got ${status}:\n${out}")
    endif()
endforeach()
execute_process(COMMAND ${CHECKER} - INPUT_FILE ${work}/gross.txt OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE status TIMEOUT 20)
expect("oversized standard input" 2 "die Standardeingabe l.*sst sich nicht lesen: zu gro")
file(REMOVE_RECURSE ${work})
