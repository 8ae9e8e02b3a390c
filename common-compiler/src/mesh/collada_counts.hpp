#pragma once

// Counts a COLLADA document declares, checked against the data it holds before the
// COLLADA importer sees them: the importer reserves room for a declared count before
// reading the values, so a count far beyond the file would claim gigabytes.

#include <expected>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace common_compiler::mesh {

/// Every `id` read as geometry (a data array's, or one within <library_geometries>)
/// names one element only, every element other than a data list (arrays,
/// `p`, `v`, `vcount`, `h`) holds at most 1000 characters of text, every data array (`float_array`, `int_array`,
/// `Name_array`, ...) holds at least the
/// values its `count` declares, every primitive list (`triangles`, `polylist`, `lines`,
/// ...) with a `count` has a VERTEX input, input offsets below the number of its
/// inputs, one `p` element (`triangles`, `polylist`, `lines`) or one per declared
/// primitive (`polygons`, `linestrips`, `trifans`, `tristrips`), and at least one index
/// per declared
/// primitive in its `p` elements, all of them decimal numbers, and
/// every accessor reads within the declared count of the array it names. A count is
/// read as the importer reads it: its leading decimal digits after a plus sign. Fails with
/// "id \"{id}\" names more than one element", "<{element}> holds more than 1000 characters of text",
/// "<{element} id=\"{id}\"> declares {count} values but holds {n}",
/// "<{element}> has no VERTEX input", "<{element}> has an input offset past its {n} inputs",
/// "<{element}> has {n} <p> elements instead of one",
/// "<{element}> declares {count} primitives but has {n} <p> elements",
/// "<{element}> has an index that is not a number",
/// "<{element}> declares {count} primitives but holds {n} indices" or
/// "<accessor source=\"#{id}\"> reads {n} values of an array of {count}". Gives the
/// warnings for ids repeated outside the geometry: "id \"{id}\" names more than one
/// element (<camera> and <node>), outside the geometry".
std::expected<std::vector<std::string>, std::string> check_collada_counts(const pugi::xml_document& document);

}  // namespace common_compiler::mesh
