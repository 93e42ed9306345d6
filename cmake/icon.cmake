# The application icon: drawn once as SVG (data/icons), rendered into the
# hicolor PNG sizes at build time by our own SVG rasteriser, and compiled into
# the desktop program as a Qt resource so every window carries it.
set(ELVARIN_APP_ID app.elvarin.Elvarin)
if(NOT ELVARIN_GUI)
  return()
endif()
set(ELVARIN_ICON_SVG ${CMAKE_SOURCE_DIR}/data/icons/${ELVARIN_APP_ID}.svg)
set(ELVARIN_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(ELVARIN_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)

add_executable(elvarin-render-icon tools/render_icon.cpp)
target_link_libraries(elvarin-render-icon PRIVATE elvarin_imaging elvarin_warnings)

set(ELVARIN_ICON_PNGS)
set(icon_resource_files)
foreach(size ${ELVARIN_ICON_SIZES})
  list(APPEND ELVARIN_ICON_PNGS ${ELVARIN_ICON_DIR}/${size}x${size}/apps/${ELVARIN_APP_ID}.png)
  list(APPEND icon_resource_files ${size}x${size}/apps/${ELVARIN_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${ELVARIN_ICON_PNGS}
  COMMAND elvarin-render-icon ${ELVARIN_ICON_SVG} ${ELVARIN_ICON_DIR} ${ELVARIN_APP_ID} ${ELVARIN_ICON_SIZES}
  # The rasteriser renders SVG through the helper program: it must be built first.
  DEPENDS elvarin-render-icon elvarin-svg-render ${ELVARIN_ICON_SVG}
  COMMENT "Rendering the application icon")
add_custom_target(elvarin_icons ALL DEPENDS ${ELVARIN_ICON_PNGS})

# The resource names the window icon's files ":/icons/SIZExSIZE/apps/ID.png";
# it lives in the Qt layer so the GUI tests see the program's icon too.
set_source_files_properties(${ELVARIN_ICON_PNGS} PROPERTIES GENERATED TRUE)
# Format 1 carries no modification times, so the program does not depend on
# when the icons were drawn.
qt_add_resources(elvarin_gui elvarin_icon PREFIX /icons BASE ${ELVARIN_ICON_DIR} FILES ${ELVARIN_ICON_PNGS}
  OPTIONS --format-version 1)
# The same id names the desktop entry, so desktops match windows to it.
target_compile_definitions(elvarin_gui PRIVATE "ELVARIN_APP_ID=\"${ELVARIN_APP_ID}\"")
