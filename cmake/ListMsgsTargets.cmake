# The control library, and its installed package.
set(LISTMSGS_SOURCES
  control/ListMsgs.cpp
  control/MessageStore.cpp
  control/Window.cpp
  control/Animation.cpp
  control/Msg.cpp
  control/Markup.cpp
  control/LineBreak.cpp
  control/Paint.cpp
  control/Selection.cpp
  control/Clipboard.cpp
  control/Gdi.cpp
  control/Style.cpp
  control/Measure.cpp
)
set(LISTMSGS_PUBLIC_HEADERS
  control/ListMsgs.h
  control/Msg.h
  control/MsgStyle.h
  control/Emoticon.h
)

add_library(listmsgs STATIC ${LISTMSGS_SOURCES})
add_library(ListMsgs::listmsgs ALIAS listmsgs)
target_include_directories(listmsgs PUBLIC
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/control>
  $<INSTALL_INTERFACE:include/ListMsgs>)
target_link_libraries(listmsgs PUBLIC gdi32 user32 kernel32)
if(LISTMSGS_BUILD_TESTS AND NOT MSVC)
  # Out-of-range indexes stop a test run with a message instead of passing unseen.
  target_compile_definitions(listmsgs PRIVATE _GLIBCXX_ASSERTIONS)
endif()
