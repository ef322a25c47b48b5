# A build that cannot run what it builds (a cross build, the browser build)
# runs a native build's tool instead:
#   atoll_host_tool(VAR TOOL WHAT)
# makes VAR a cache path to the native build's tools/TOOL/atoll_TOOL (WHAT
# says what it writes) and stops the configure unless the file is there.
function(atoll_host_tool var tool what)
  set(${var} "" CACHE FILEPATH "A native build's atoll_${tool}, which ${what}")
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "this build cannot run what it builds: it needs -D${var}=<native build>/tools/${tool}/atoll_${tool}")
  endif()
endfunction()
