# The main view's frame: sidebar, screens, toast layer, settings overlay, keys.
kesto_add_test(TestMainView SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMainView.cpp LINK kesto_screens LABELS ui)
# Its pictures of the sidebar status go to the gallery.
kesto_add_test(TestSidebar SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestSidebar.cpp LINK kesto_screens LABELS ui
  ENV "KESTO_GALLERY_DIR=${CMAKE_BINARY_DIR}/gallery")
