# Run by cpack once the package is made. CPack calls ldconfig from the package's scripts when a
# library lies anywhere under /usr/lib, but ldconfig never looks into the program folder, whose
# libraries the programs find through their RUNPATH: the package is made again without those scripts.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/no-ldconfig)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  foreach(script postinst postrm)
    set(path ${tree}/DEBIAN/${script})
    if(EXISTS ${path})
      file(STRINGS ${path} lines)
      list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|[\t ]*ldconfig|fi|)$")
      if(NOT lines)
        file(REMOVE ${path})
      endif()
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb -Z${CPACK_DEBIAN_COMPRESSION_TYPE} --root-owner-group --build ${tree} ${deb}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
