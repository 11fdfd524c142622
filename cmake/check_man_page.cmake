# Renders one manual page with every groff warning on and fails on any
# warning or error: cmake -DGROFF=groff -DPAGE=doc/voran.1 -P check_man_page.cmake
if(NOT GROFF)
  message(FATAL_ERROR "groff is needed to check ${PAGE} (Debian package groff-base)")
endif()
execute_process(COMMAND ${GROFF} -ww -man -Tutf8 -z ${PAGE}
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}):\n${warnings}")
endif()
