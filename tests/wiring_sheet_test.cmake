# Writes wiring sheets with stellpult-check --blatt, with no display, and reads
# them back as text.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
file(MAKE_DIRECTORY ${WORK}/wiring_sheet)
set(dir ${WORK}/wiring_sheet)

function(expect_match text pattern what)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: no match for ${pattern} in\n${text}")
    endif()
endfunction()

function(sheet_text layout pdf out_text)
    execute_process(COMMAND ${CHECKER} --blatt ${pdf} ${layout} OUTPUT_VARIABLE said ERROR_VARIABLE err
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "--blatt ended with ${status}: ${said}${err}")
    endif()
    execute_process(COMMAND ${PDFINFO} ${pdf} OUTPUT_VARIABLE info)
    expect_match("${info}" "Page size: +(595|842)(\\.[0-9]+)? x (842|595)(\\.[0-9]+)? pts \\(A4\\)" "A4")
    execute_process(COMMAND ${PDFTOTEXT} -layout ${pdf} - OUTPUT_VARIABLE text)
    set(${out_text} "${said}${text}" PARENT_SCOPE)
endfunction()

# Two registers: a throttle in the first, a turnout, a section and free bits in
# the second, and a feed beyond the chain.
file(WRITE ${dir}/probe.txt "titel Probebahnhof\nbytes 2\nfreg 1 1 10\nweiche 10 9 4 4 6 4 6 6 q\n"
                            "agleis 11 20 1 4 4 4 a\ngleis 6 4 9 4 1\n")
sheet_text(${dir}/probe.txt ${dir}/probe.pdf text)
foreach(pattern
        "geschrieben, 2 Seiten"
        "Verdrahtungsblatt: Probebahnhof"
        "probe.txt .+ 16 Ausgangsbits in 2 Registern"
        "\n *1 +1 QA/15 +1 +Fahrregler 0: Richtung *\n"
        "\n *8 QH/7 +8 +Fahrregler 0: Tempo-Bit 7 \\(Wert 64\\)"
        "\n *2 +1 QA/15 +9 +Weiche 1: Spule Zweig 1"
        "\n *2 QB/1 +10 +Weiche 1: Spule Zweig 2"
        "\n *3 QC/2 +11 +Abschnitt 1: an Fahrregler 0"
        "\n *4 QD/3 +12 +frei"
        "\n *8 QH/7 +16 +frei"
        "Au.+erhalb der Kette[^\n]*\n *Abschnitt 1: an Fahrregler 1 .+ Bit 20"
        # The plan: each element's number and bits beside it.
        "W1" "A1: 11/20\\*" "Fahrregler 0" "Richtung 1" "Tempo 2.+8"
        # The wires: the return wire from the last register to CTS; each stage above with its pin.
        "\\(Register 2\\) an CTS,[ \n]+Pin 8" )
    expect_match("${text}" "${pattern}" "probe sheet")
endforeach()

# The routes after the output map, each part with the bit it switches.
file(WRITE ${dir}/routes.txt "bytes 2\nweiche 10 9 4 4 6 4 6 6 q ' West\nagleis 11 0 1 4 4 4 a\n"
                             "fahrstrasse g 8 8 w1=2 a1=0 ' Einfahrt\nfahrstrasse h 8 10 a1=1\n")
sheet_text(${dir}/routes.txt ${dir}/routes.pdf text)
expect_match("${text}" "Fahrstra.+en:" "routes heading")
expect_match("${text}" "Fahrstra.+e 1 .+Einfahrt.+ \\(Taste g\\): Weiche 1 .+West.+ Zweig 2 \\(Bit 10\\), Abschnitt 1 an Fahrregler 0 \\(Bit 11\\)" "route 1")
expect_match("${text}" "Fahrstra.+e 2 \\(Taste h\\): Abschnitt 1 an Fahrregler 1 \\(Bit .+\\) .+ fehlt im Gleisplan" "route 2")

# A full chain runs over several pages and keeps every register whole.
file(WRITE ${dir}/full.txt "bytes 32\n")
sheet_text(${dir}/full.txt ${dir}/full.pdf text)
expect_match("${text}" "geschrieben, 7 Seiten" "full chain")
foreach(register RANGE 1 32)
    math(EXPR bit "(${register} - 1) * 8 + 1")
    math(EXPR last "${bit} + 7")
    expect_match("${text}" "\n *${register} +1 QA/15 +${bit} +frei" "register ${register}")
    expect_match("${text}" "\n *8 QH/7 +${last} +frei" "register ${register}, stage 8")
endforeach()

# A display that is named but gone (a closed ssh session) is not needed either.
set(ENV{DISPLAY} ":4711")
sheet_text(${dir}/probe.txt ${dir}/gone.pdf text)
expect_match("${text}" "Verdrahtungsblatt: Probebahnhof" "display gone")
unset(ENV{DISPLAY})

# A file that cannot be written: exit status 2 and the reason.
execute_process(COMMAND ${CHECKER} --blatt ${dir}/nirgends/x.pdf ${dir}/probe.txt ERROR_VARIABLE err
                RESULT_VARIABLE status)
if(NOT status EQUAL 2 OR NOT err MATCHES "x.pdf l.+sst sich nicht schreiben: nicht vorhanden")
    message(FATAL_ERROR "unwritable sheet: status ${status}, ${err}")
endif()
