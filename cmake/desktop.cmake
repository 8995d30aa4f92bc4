# Radexo as a desktop program: its icons, rendered from their SVG sources at
# build time (the window icon in one size and the help window's pictures are
# compiled into the program, so it needs no SVG support at run time), and
# what `cmake --install` and CPack put where desktop environments look: the
# program in bin/, the icon under share/icons/hicolor/, the desktop entry
# under share/applications/ and the AppStream metainfo under share/metainfo/,
# all named by the program's id; the file types of the program's files under
# share/mime/packages/ with their icons under hicolor's mimetypes/; the
# manual pages in English and Chinese; and the package's copyright and
# changelog under share/doc/radexo/.
find_package(Qt6 REQUIRED COMPONENTS Svg)
include(GNUInstallDirs)

set(RADEXO_APP_ID org.radexo.Radexo)
set(RADEXO_DATA ${CMAKE_SOURCE_DIR}/data)
set(RADEXO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(RADEXO_ICON_SIZES 16 22 24 32 48 64 128 256)
# The one size of the window icon compiled into the program: a window manager
# scales it, and the desktop shows the installed sizes beside the entry. The
# larger sizes are compiled in too, for screens scaled above 1, and read only
# there.
set(RADEXO_WINDOW_ICON_SIZE 64)
set(RADEXO_WINDOW_ICON_SCALED_SIZES 128 256)

add_executable(render-svg ${CMAKE_SOURCE_DIR}/tools/render_svg.cpp)
target_link_libraries(render-svg PRIVATE Qt6::Svg Qt6::Gui)

# Renders SVG to a PNG of size × size pixels under the icon folder.
function(radexo_render_icon svg name size)
    set(png ${RADEXO_ICON_DIR}/${name}-${size}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${RADEXO_ICON_DIR}
        # A sanitizer build runs the tool too; its leak report would fail the build.
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:render-svg> ${svg} ${png} ${size}
        DEPENDS render-svg ${svg}
        VERBATIM)
    set(RADEXO_RENDERED ${RADEXO_RENDERED} ${png} PARENT_SCOPE)
endfunction()

set(RADEXO_RENDERED)
foreach(size ${RADEXO_ICON_SIZES})
    radexo_render_icon(${RADEXO_DATA}/icons/${RADEXO_APP_ID}.svg radexo ${size})
endforeach()
# The file types' icons, named by their types.
set(RADEXO_MIME_ICONS application-x-radexo-power-records application-x-radexo-root-records
                      application-x-radexo-root-steps)
foreach(icon ${RADEXO_MIME_ICONS})
    foreach(size ${RADEXO_ICON_SIZES})
        radexo_render_icon(${RADEXO_DATA}/icons/${icon}.svg ${icon} ${size})
    endforeach()
endforeach()
# Only the window icon's sizes of the program icon go into the program; the
# others are for installation.
set(RADEXO_EMBEDDED ${RADEXO_ICON_DIR}/radexo-${RADEXO_WINDOW_ICON_SIZE}.png)
foreach(size ${RADEXO_WINDOW_ICON_SCALED_SIZES})
    list(APPEND RADEXO_EMBEDDED ${RADEXO_ICON_DIR}/radexo-${size}.png)
endforeach()
# The help window's two small pictures, at their size and twice it.
foreach(picture recorder-manual approximation-manual)
    foreach(size 14 28)
        radexo_render_icon(${RADEXO_DATA}/icons/${picture}.svg ${picture} ${size})
        list(APPEND RADEXO_EMBEDDED ${RADEXO_ICON_DIR}/${picture}-${size}.png)
    endforeach()
endforeach()

qt_add_resources(radexo_ui radexo_icons PREFIX /icons BASE ${RADEXO_ICON_DIR}
                 FILES ${RADEXO_EMBEDDED})
string(REPLACE ";" "," RADEXO_SCALED_SIZES_TEXT "${RADEXO_WINDOW_ICON_SCALED_SIZES}")
target_compile_definitions(radexo_ui PRIVATE RADEXO_WINDOW_ICON_SIZE=${RADEXO_WINDOW_ICON_SIZE}
                                             RADEXO_WINDOW_ICON_SCALED_SIZES=${RADEXO_SCALED_SIZES_TEXT})

if(NOT TARGET radexo)
    return()
endif()
# The manual pages and the changelog, compressed as Debian wants them: at
# the highest level and without the name and time of the file, so a build
# gives the same bytes every time.
set(RADEXO_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
set(RADEXO_COMPRESSED)
function(radexo_compress source name)
    set(plain ${RADEXO_DOC_DIR}/${name})
    add_custom_command(
        OUTPUT ${plain}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${RADEXO_DOC_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
        COMMAND gzip -n -9 -f ${plain}
        DEPENDS ${source}
        VERBATIM)
    set(RADEXO_COMPRESSED ${RADEXO_COMPRESSED} ${plain}.gz PARENT_SCOPE)
endfunction()
radexo_compress(${RADEXO_DATA}/man/radexo.1 radexo.1)
radexo_compress(${RADEXO_DATA}/man/radexo.zh_CN.1 radexo.zh_CN.1)
# A package whose version has no Debian revision is the program's own (a
# native package): its changelog is "changelog.gz".
radexo_compress(${RADEXO_DATA}/changelog changelog)

# The sizes that are only installed, and the compressed pages, are made with
# the program.
add_custom_target(radexo_installed_icons DEPENDS ${RADEXO_RENDERED} ${RADEXO_COMPRESSED})
add_dependencies(radexo radexo_installed_icons)

# ---- installation ----------------------------------------------------------
install(TARGETS radexo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${RADEXO_DATA}/${RADEXO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RADEXO_DATA}/${RADEXO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RADEXO_DATA}/icons/${RADEXO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${RADEXO_ICON_SIZES})
    install(FILES ${RADEXO_ICON_DIR}/radexo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${RADEXO_APP_ID}.png)
endforeach()
install(FILES ${RADEXO_DATA}/${RADEXO_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(icon ${RADEXO_MIME_ICONS})
    install(FILES ${RADEXO_DATA}/icons/${icon}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
    foreach(size ${RADEXO_ICON_SIZES})
        install(FILES ${RADEXO_ICON_DIR}/${icon}-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes
                RENAME ${icon}.png)
    endforeach()
endforeach()
install(FILES ${RADEXO_DOC_DIR}/radexo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RADEXO_DOC_DIR}/radexo.zh_CN.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1
        RENAME radexo.1.gz)
install(FILES ${RADEXO_DATA}/copyright ${RADEXO_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A stripped install (the package's) also drops the compiler's notes, which
# nothing reads at run time.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/radexo\"
                    COMMAND_ERROR_IS_FATAL ANY)
endif()")

# ---- the Debian package (make package) -------------------------------------
# `make package` and cpack build the program alone: installing needs only
# what the install rules name, not every target.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME radexo)
set(CPACK_PACKAGE_VERSION 1.1)
set(CPACK_PACKAGE_VENDOR Vornak)
set(CPACK_PACKAGE_CONTACT "Vornak <vornak@radexo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for powers and roots, in Chinese")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Six one-shot calculators (square root, cube root, root of any index,\n\
square, cube, power), power and root recorders that fill in the result\n\
as you type and save GBK record files, and a root approximation tool\n\
that explains every step. The user interface is Simplified Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What Debian's checks ask of a package: stripped programs, folders 0755 and
# files 0644 (0755 for programs) owned by root, the control files too.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Shared libraries through dpkg-shlibdeps; Qt's Chinese texts and the CJK
# fonts are looked up at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)

# ---- tests -----------------------------------------------------------------
if(NOT RADEXO_TESTS)
    return()
endif()
# The start probe: a Qt plugin that the installed program loads in the install
# test (see tests/tools/start_probe.cpp).
add_library(radexo_start_probe MODULE ${CMAKE_SOURCE_DIR}/tests/tools/start_probe.cpp)
target_link_libraries(radexo_start_probe PRIVATE Qt6::Widgets)
set_target_properties(radexo_start_probe PROPERTIES
    AUTOMOC ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe-plugins/generic)

# The built program with a file of each type on its command line.
add_test(NAME start_with_files
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/start_files_test.sh $<TARGET_FILE:radexo>
                 ${CMAKE_BINARY_DIR}/probe-plugins)
set_tests_properties(start_with_files PROPERTIES TIMEOUT 300)
add_test(NAME desktop_entry_valid
         COMMAND desktop-file-validate ${RADEXO_DATA}/${RADEXO_APP_ID}.desktop)
add_test(NAME metainfo_valid
         COMMAND appstreamcli validate --no-net ${RADEXO_DATA}/${RADEXO_APP_ID}.metainfo.xml)
add_test(NAME install_into_destdir
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_COMMAND}
                 ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/probe-plugins)
add_test(NAME debian_package
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_CPACK_COMMAND}
                 ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/probe-plugins)
# A start that never ends would otherwise hold the test run.
set_tests_properties(install_into_destdir debian_package PROPERTIES TIMEOUT 900)
