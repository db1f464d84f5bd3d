# Schema documents: the DOM layer, the long and short layouts and the language files; building a
# schema from a document. Included by the folder's CMakeLists.txt.
target_sources(schema PRIVATE
  Schema.Xml.cpp
  Schema.XmlBuild.cpp
  Schema.XmlHandler.cpp
)

morv_test(schema_xml_tests LABEL schema
  SOURCES
    tests/SchemaXmlHandlerTest.cpp
    tests/SchemaXmlBuildTest.cpp
    tests/SchemaXmlTest.cpp
  LINKS schema)
