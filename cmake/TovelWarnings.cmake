# Shared compile settings for every target of ours.
function(tovel_target_settings target)
  # GCC 12 reports maybe-uninitialized inside nlohmann::json's iterators at -O2
  # and restrict on std::string concatenation at -O3 (known false positives),
  # which would make record- and text-heavy files fail at random.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-maybe-uninitialized -Wno-restrict)
  if(TOVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Rule code must give identical results on every machine (lockstep duels, saved runs).
function(tovel_strict_fp target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# Collects the .cpp files of a folder tree, leaving out the given sub-folders.
function(tovel_glob out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(excl IN LISTS ARGN)
    list(FILTER files EXCLUDE REGEX "${excl}")
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# A library whose folders hold no code yet still builds (later work fills it).
function(tovel_library name)
  set(sources ${ARGN})
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/generated/${name}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// ${name} has no sources yet.\n")
    endif()
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
endfunction()
