# wxWidgets through wx-config: wx::base (wxBase only) and wx::core (the GUI
# library too). platform/ links wx::base; board/ links wx::core for
# wxCommandEvent, which the message bus posts; app/ links wx::core.
find_program(WX_CONFIG wx-config REQUIRED)

function(tvlo_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                  OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                  OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  set(includes "")
  set(options "")
  foreach(flag IN LISTS cxxflags)
    if(flag MATCHES "^-I(.*)")
      list(APPEND includes "${CMAKE_MATCH_1}")
    elseif(flag STREQUAL "-DwxUSE_GUI=0")
      # Not passed on: it would hide the GUI classes (wxCommandEvent among
      # them) from every target that links wx::core and, through another
      # library, wx::base. wxBase code builds the same without it.
    else()
      list(APPEND options "${flag}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  # System includes: warnings inside wx headers are not ours.
  target_include_directories(${name} SYSTEM INTERFACE ${includes})
  target_compile_options(${name} INTERFACE ${options})
  target_link_libraries(${name} INTERFACE ${ldflags})
endfunction()

tvlo_wx_target(wx::base base)
tvlo_wx_target(wx::core "core,base")
