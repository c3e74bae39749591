# The library as its users meet it: the sample host (examples/), the kzd layout tool
# (tools/kzd/), versioned shared library, installation and the CMake package.

add_subdirectory(examples)
add_subdirectory(tools/kzd)
