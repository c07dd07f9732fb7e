# Read by cpack once per generator.

# CPack's RPM generator (CMake 3.25) probes `${RPM_EXECUTABLE} --suggests` before it writes weak
# dependencies but never sets RPM_EXECUTABLE itself, so the probe always fails and the Suggests
# tag is dropped with a warning. Finding rpm here lets the probe run; drop this once CPack finds
# it on its own.
if(CPACK_GENERATOR STREQUAL "RPM" AND NOT RPM_EXECUTABLE)
  find_program(RPM_EXECUTABLE rpm)
endif()
