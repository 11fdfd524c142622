# Run by cpack after the tree of the package is staged and before it is
# packed: a package is whole or is not made. It holds the three tools and
# their manual pages, or cpack fails here, naming what is missing. It also
# drops the sections no program needs at run time (the compilers' version
# strings in .comment, and .note), as Debian's own packaging does.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(IS_DIRECTORY "${root}/tools${CPACK_PACKAGING_INSTALL_PREFIX}")
  # A build with the Python package stages each package's component apart.
  set(root "${root}/tools")
endif()
set(missing)
foreach(file ${CPACK_VORAN_PACKAGE_FILES})
  if(NOT EXISTS "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/${file}")
    list(APPEND missing "${file}")
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "the package would lack ${missing}: no package is made. "
                      "Install what scripts/setup package installs and build again.")
endif()
foreach(tool ${CPACK_VORAN_PACKAGE_TOOLS})
  execute_process(COMMAND "${CPACK_VORAN_OBJCOPY}" --remove-section=.comment --remove-section=.note
                          "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/${tool}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy failed on bin/${tool}")
  endif()
endforeach()
