# Schema documents: the DOM layer, the long layout and the language files. Included by the folder's
# CMakeLists.txt.
target_sources(schema PRIVATE
  Schema.Xml.cpp
  Schema.XmlHandler.cpp
)

morv_test(schema_xml_tests LABEL schema
  SOURCES
    tests/SchemaXmlHandlerTest.cpp
    tests/SchemaXmlTest.cpp
  LINKS schema)
