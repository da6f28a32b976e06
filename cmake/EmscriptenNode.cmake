# Debian's Emscripten runs its JavaScript tools (the optimizer needs acorn)
# with the machine's Node, which finds Debian's packaged modules in
# /usr/share/nodejs only through NODE_PATH. Included before project(), so the
# compiler checks that link a test program see it too; the builds' link steps
# get it through a launcher (see web/CMakeLists.txt).
if(CMAKE_TOOLCHAIN_FILE MATCHES "Emscripten\\.cmake$")
  if(NOT DEFINED OSTREL_NODE_PATH)
    if(DEFINED ENV{NODE_PATH})
      set(node_path "$ENV{NODE_PATH}")
    elseif(IS_DIRECTORY /usr/share/nodejs)
      set(node_path /usr/share/nodejs)
    else()
      set(node_path "")
    endif()
    set(OSTREL_NODE_PATH "${node_path}" CACHE PATH
      "Where the Node that runs Emscripten's tools finds their modules (NODE_PATH)")
  endif()
  if(OSTREL_NODE_PATH)
    set(ENV{NODE_PATH} "${OSTREL_NODE_PATH}")
  endif()
endif()
