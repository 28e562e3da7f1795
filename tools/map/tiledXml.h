// What the Tiled export's XML writers share: properties and the document's text.
#pragma once

#include <pugixml.hpp>

#include <string>

// <property name= [type=] value=/>, type left out for a string.
void addTiledProperty(pugi::xml_node properties, const char* name, const char* type, const char* value);

// The document's <map> element (after its declaration): an orthogonal map of
// width x height cells of 32 pixels.
pugi::xml_node addTiledMap(pugi::xml_document& doc, int width, int height, int nextLayerId, int nextObjectId);

// The document indented by one space, with its declaration, as Tiled writes.
pugi::xml_node addXmlDeclaration(pugi::xml_document& doc);
std::string xmlTextOf(const pugi::xml_document& doc);
