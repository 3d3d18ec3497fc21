# The control library, and its installed package.
set(LISTMSGS_SOURCES
  control/ConnectAccess.cpp
  control/ConnectClipboard.cpp
  control/ConnectInput.cpp
  control/ConnectFind.cpp
  control/ConnectInsert.cpp
  control/ConnectModel.cpp
  control/ConnectPaintDoors.cpp
  control/ConnectPlatform.cpp
  control/ConnectReadMark.cpp
  control/ConnectText.cpp
  control/ConnectView.cpp
  control/ConnectFollow.cpp
  control/Keyboard.cpp
  control/ListMsgs.cpp
  control/Window.cpp
  control/access/Accessible.cpp
  control/access/AccessibleConnection.cpp
  control/access/AccessibleEvents.cpp
  control/access/AccessibleFind.cpp
  control/access/AccessibleText.cpp
  control/access/ListAccess.cpp
  control/clipboard/Clipboard.cpp
  control/clipboard/HtmlFormat.cpp
  control/clipboard/ReadableText.cpp
  control/input/CharacterDrag.cpp
  control/input/DragScroll.cpp
  control/input/LinkTooltip.cpp
  control/input/PointerInput.cpp
  control/input/Selection.cpp
  control/input/SelectionKeys.cpp
  control/input/PlaceSelection.cpp
  control/input/Places.cpp
  control/model/Bidi.cpp
  control/model/BidiPlan.cpp
  control/model/Find.cpp
  control/model/FindFilter.cpp
  control/model/LineBreak.cpp
  control/model/Markup.cpp
  control/model/Msg.cpp
  control/model/Store.cpp
  control/model/Style.cpp
  control/platform/DisplayScale.cpp
  control/platform/Gdi.cpp
  control/platform/HighContrast.cpp
  control/text/Measure.cpp
  control/text/SearchFold.cpp
  control/text/TextEncoding.cpp
  control/text/TextEngine.cpp
  control/text/TextParts.cpp
  control/text/Uniscribe.cpp
  control/text/WidthCache.cpp
  control/view/Animation.cpp
  control/view/BackBuffer.cpp
  control/view/ListView.cpp
  control/view/MessagePlace.cpp
  control/view/Paint.cpp
  control/view/SelectionPaint.cpp
  control/view/FindPaint.cpp
  control/view/ReadMark.cpp
  control/view/Scrolling.cpp
  control/view/NewBelowBadge.cpp
)
set(LISTMSGS_PUBLIC_HEADERS
  control/ListMsgs.h
  control/Msg.h
  control/MsgStyle.h
  control/Emoticon.h
  control/Limits.h
  control/DisplayScale.h
)

# The trap build: undefined behaviour (signed overflow, shifts out of range,
# null or misaligned pointers, values out of an enum's range...) and
# out-of-range indexes into the standard containers stop the program on the
# spot. The checks end in a trap instruction instead of a report from the
# sanitizer runtime, so nothing more is linked: MinGW has no such runtime, and
# under Wine a trap is an unhandled illegal instruction, a crash with a
# non-zero exit code.
if(LISTMSGS_TRAP_UB AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "LISTMSGS_TRAP_UB needs GCC (MinGW-w64), not ${CMAKE_CXX_COMPILER_ID}")
endif()
function(listmsgs_trap_ub target)
  if(LISTMSGS_TRAP_UB)
    target_compile_options(${target} PRIVATE -fsanitize=undefined -fsanitize-undefined-trap-on-error)
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
  endif()
endfunction()

add_library(listmsgs STATIC ${LISTMSGS_SOURCES})
listmsgs_trap_ub(listmsgs)
add_library(ListMsgs::listmsgs ALIAS listmsgs)
target_include_directories(listmsgs PUBLIC
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/control>
  $<INSTALL_INTERFACE:include/ListMsgs>)
target_link_libraries(listmsgs PUBLIC usp10 oleacc oleaut32 ole32 comctl32 gdi32 user32 kernel32)
if(LISTMSGS_BUILD_TESTS AND NOT MSVC)
  # Out-of-range indexes stop a test run with a message instead of passing unseen.
  target_compile_definitions(listmsgs PRIVATE _GLIBCXX_ASSERTIONS)
endif()

# Installation: the headers a program includes, the library, and a CMake
# package so that another project can write find_package(ListMsgs) and link
# ListMsgs::listmsgs.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LISTMSGS_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ListMsgs)

install(TARGETS listmsgs EXPORT ListMsgsTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The same folder as the target's INSTALL_INTERFACE include directory.
install(FILES ${LISTMSGS_PUBLIC_HEADERS} DESTINATION include/ListMsgs)
install(EXPORT ListMsgsTargets
  NAMESPACE ListMsgs::
  FILE ListMsgsTargets.cmake
  DESTINATION ${LISTMSGS_INSTALL_CMAKEDIR})

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/ListMsgsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ListMsgsConfig.cmake
  INSTALL_DESTINATION ${LISTMSGS_INSTALL_CMAKEDIR})
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/ListMsgsConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/ListMsgsConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ListMsgsConfigVersion.cmake
  DESTINATION ${LISTMSGS_INSTALL_CMAKEDIR})
