# The windows (radexo_ui), the program (radexo), the UI tests and the startup benchmark.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test)
set(CMAKE_AUTOMOC ON)

add_library(radexo_ui STATIC ${RADEXO_UI_SOURCES})
# Print support is linked, but its printers and plugins are made only when
# a print command is used.
target_link_libraries(radexo_ui PUBLIC radexo_core Qt6::Widgets Qt6::PrintSupport)
set_target_properties(radexo_ui PROPERTIES AUTOMOC ON)

if(EXISTS ${CMAKE_SOURCE_DIR}/app/main.cpp)
    add_executable(radexo ${CMAKE_SOURCE_DIR}/app/main.cpp)
    target_link_libraries(radexo PRIVATE radexo_ui)
    set_target_properties(radexo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

# One test program per file of tests/ui, each on the offscreen platform.
file(GLOB RADEXO_UI_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/ui/*_test.cpp)
file(GLOB RADEXO_UI_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/ui/support/*.cpp
     ${CMAKE_SOURCE_DIR}/tests/ui/support/*.h)
if(NOT RADEXO_TESTS)
    set(RADEXO_UI_TESTS)
    set(RADEXO_UI_TEST_SUPPORT)
endif()
if(RADEXO_UI_TEST_SUPPORT)
    add_library(radexo_ui_test_support STATIC ${RADEXO_UI_TEST_SUPPORT})
    target_link_libraries(radexo_ui_test_support PUBLIC radexo_ui Qt6::Test GTest::gtest GTest::gmock)
    target_include_directories(radexo_ui_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/ui)
    set_target_properties(radexo_ui_test_support PROPERTIES AUTOMOC ON)
endif()
foreach(src ${RADEXO_UI_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE radexo_ui Qt6::Test GTest::gtest GTest::gmock)
    if(TARGET radexo_ui_test_support)
        target_link_libraries(${name} PRIVATE radexo_ui_test_support)
    endif()
    target_compile_definitions(${name} PRIVATE RADEXO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()

if(RADEXO_BENCH AND NOT RADEXO_SANITIZE AND EXISTS ${CMAKE_SOURCE_DIR}/bench/startup_bench.cpp)
    add_executable(startup_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/startup_bench.cpp)
    add_dependencies(benches startup_bench)
    target_link_libraries(startup_bench PRIVATE radexo_ui benchmark::benchmark)
endif()

# The memo and recorder benchmarks are among bench/*_bench.cpp, made a target with the core
# benchmarks; they show windows, so they link them too.
if(TARGET memo_bench)
    target_link_libraries(memo_bench PRIVATE radexo_ui)
endif()
# The picture benchmark paints the approximation picture as its window does.
if(TARGET picture_bench)
    target_link_libraries(picture_bench PRIVATE radexo_ui)
endif()
# The print benchmark opens a recorder's print preview.
if(TARGET print_bench)
    target_link_libraries(print_bench PRIVATE radexo_ui)
endif()
# The recorder benchmark types into the grid with QTest.
if(TARGET recorder_bench)
    target_link_libraries(recorder_bench PRIVATE radexo_ui Qt6::Test)
endif()

# Every window in the scenes a user meets it in, for the screenshot tool and
# the rendering test.
add_library(radexo_window_scenes STATIC ${CMAKE_SOURCE_DIR}/tests/tools/window_scenes.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/tools/window_scenes.h)
target_link_libraries(radexo_window_scenes PUBLIC radexo_ui)
target_include_directories(radexo_window_scenes PUBLIC ${CMAKE_SOURCE_DIR})

add_executable(radexo-screenshots ${CMAKE_SOURCE_DIR}/tests/tools/screenshots.cpp)
target_link_libraries(radexo-screenshots PRIVATE radexo_window_scenes)
# The rendering test runs at twice the pixels (its own default) and once more
# at one and a half.
if(TARGET window_rendering_test)
    target_link_libraries(window_rendering_test PRIVATE radexo_window_scenes)
    gtest_discover_tests(window_rendering_test TEST_PREFIX "scale_1.5." DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "RADEXO_TEST_SCALE=1.5")
endif()

# The manuals' paragraphs fit at one and a half and at twice the pixels too,
# and with the text font's second choice (a desktop without the first).
if(TARGET help_window_test)
    foreach(scale 1.5 2)
        gtest_discover_tests(help_window_test TEST_PREFIX "scale_${scale}." DISCOVERY_MODE PRE_TEST
                             TEST_FILTER "*EveryParagraphFits*"
                             PROPERTIES ENVIRONMENT "RADEXO_TEST_SCALE=${scale}")
    endforeach()
    gtest_discover_tests(help_window_test TEST_PREFIX "sans." DISCOVERY_MODE PRE_TEST
                         TEST_FILTER "*EveryParagraphFits*"
                         PROPERTIES ENVIRONMENT "RADEXO_TEST_TEXT_FONT=Noto Sans CJK SC")
endif()

# The icons and the installation: program, icon, desktop entry, metainfo, .deb.
include(cmake/desktop.cmake)

# The kill test of the recorders' recovery journals: a short run with the
# tests, the long one (`make test-kill`) on its own.
if(RADEXO_TESTS)
    add_executable(recovery-kill ${CMAKE_SOURCE_DIR}/tests/tools/recovery_kill.cpp)
    target_link_libraries(recovery-kill PRIVATE radexo_ui Qt6::Test)
    add_test(NAME recovery_kill_short COMMAND recovery-kill --kills 6 --seed 7)
endif()
