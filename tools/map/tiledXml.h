// What the Tiled export's XML writers share: properties and the document's text.
#pragma once

#include <pugixml.hpp>

#include <string>

// <property name= [type=] value=/>, type left out for a string.
void addTiledProperty(pugi::xml_node properties, const char* name, const char* type, const char* value);

// The document indented by one space, with its declaration, as Tiled writes.
pugi::xml_node addXmlDeclaration(pugi::xml_document& doc);
std::string xmlTextOf(const pugi::xml_document& doc);
