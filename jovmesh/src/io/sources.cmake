# The mesh file readers and the OBJ writer, compiled into jovmesh_core.
find_package(pugixml REQUIRED)
list(APPEND JOVMESH_IO_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AsciiStlText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConverterLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjPolygonSplit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StlReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextNumbers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VrmlNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VrmlParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/X3dReader.cpp)
if(TARGET pugixml::pugixml)
  list(APPEND JOVMESH_IO_LIBS pugixml::pugixml)
else()
  list(APPEND JOVMESH_IO_LIBS pugixml)
endif()
list(APPEND JOVMESH_IO_LIBS jovplatform)
