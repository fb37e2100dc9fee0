# The main view's frame: sidebar, screens, toast layer, settings overlay, keys.
kesto_add_test(TestMainView SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMainView.cpp LINK kesto_screens LABELS ui)
# Its pictures of the sidebar status go to the gallery.
kesto_add_test(TestSidebar SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestSidebar.cpp LINK kesto_screens LABELS ui
  ENV "KESTO_GALLERY_DIR=${CMAKE_BINARY_DIR}/gallery")
# The sidebar's statuses at the scale of a small laptop's screen too.
kesto_register_test(TestSidebarScale1_5 TestSidebar "ui" "" "QT_SCALE_FACTOR=1.5")
