# Sanitizers apply to the whole build so that every library and test is instrumented alike.
if(ORVANE_SANITIZE)
  string(REPLACE ";" "," _orvane_sanitizers "${ORVANE_SANITIZE}")
  add_compile_options(-fsanitize=${_orvane_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_orvane_sanitizers})
endif()
