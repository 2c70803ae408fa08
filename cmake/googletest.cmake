# reversi_googletest_available(VAR): sets VAR to whether the tests can get GoogleTest, the way
# tests/CMakeLists.txt looks for it: an installed GoogleTest for the target, or else the
# sources that Debian's libgtest-dev ships (which a cross build compiles itself).
function(reversi_googletest_available result)
    find_package(GTest QUIET)
    if(NOT DEFINED REVERSI_GTEST_SOURCES)
        set(REVERSI_GTEST_SOURCES /usr/src/googletest)
    endif()
    if(GTest_FOUND OR EXISTS ${REVERSI_GTEST_SOURCES}/CMakeLists.txt)
        set(${result} ON PARENT_SCOPE)
    else()
        set(${result} OFF PARENT_SCOPE)
    endif()
endfunction()
