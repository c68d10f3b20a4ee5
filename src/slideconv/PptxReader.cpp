/*
 * Reads a presentation package by following its relationships from part to part. The package's own
 * relationships lead to the presentation part, whose slide list gives the order and the
 * relationship ids of the slides, and those ids resolve to the slide parts. Each slide's shape
 * tree then becomes a list of shape records with their text. A part that is missing or malformed
 * reads as null, which ends the whole reading when it is the presentation or a listed slide, while
 * an unreadable relationships part just counts as empty.
 */
#include "slideconv/PptxReader.h"

#include "slideconv/SlideXml.h"
#include "slideconv/Utf8Bytes.h"
#include "slideconv/NamespacedXml.h"
#include "slideconv/ZipReader.h"

#include <map>

namespace slideconv {

namespace {

// Elements match only under these transitional URIs. A package in the strict form uses other ones,
// so its main relationship goes unrecognised and ReadPptx answers false.
const char* const kPml = "http://schemas.openxmlformats.org/presentationml/2006/main";
const char* const kDml = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kCompat = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const std::string kOfficeDocumentType = std::string(kRel) + "/officeDocument";

std::unique_ptr<XmlElement> ReadPart(const ZipReader& zip, const std::string& name)
{
    std::string bytes;
    if (!zip.Read(name, &bytes))
        return nullptr;
    return ParseXml(bytes);
}

// A part name ("ppt/slides/slide1.xml") from a relationship target, which is
// relative to the source part's folder unless it starts with "/".
std::string ResolveTarget(const std::string& sourcePart, const std::string& target)
{
    std::string joined;
    if (!target.empty() && target[0] == '/') {
        joined = target.substr(1);
    } else {
        // The folder keeps its trailing slash: for source "ppt/presentation.xml" the target
        // "slides/slide1.xml" joins to "ppt/slides/slide1.xml". An empty source, the package
        // itself, joins to the target alone.
        size_t slash = sourcePart.rfind('/');
        joined = (slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> segments;
    size_t start = 0;
    // Dot segments are folded to give a plain part name: "ppt/slides/../media/a.png" ends as
    // "ppt/media/a.png". Each turn leaves start one past the slash found, or past the end after
    // the last segment, which stops the loop. A ".." with nothing left to drop is ignored.
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string name;
    for (const std::string& segment : segments)
        name += (name.empty() ? "" : "/") + segment;
    return name;
}

// The relationships of part, by id: their resolved targets and types.
struct Relationship {
    std::string type;
    std::string part;
};

// A part's relationships live in a "_rels" folder beside it: "ppt/presentation.xml" reads
// "ppt/_rels/presentation.xml.rels", and the empty part name gives "_rels/.rels", the
// relationships of the package. When an id occurs twice, the later entry wins.
std::map<std::string, Relationship> ReadRelationships(const ZipReader& zip, const std::string& part)
{
    size_t slash = part.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    std::map<std::string, Relationship> relationships;
    auto root = ReadPart(zip, folder + "_rels/" + file + ".rels");
    if (!root || !root->Is(kPackageRel, "Relationships"))
        return relationships;
    for (const auto& child : root->children) {
        const std::string* id = child->Attribute("", "Id");
        const std::string* type = child->Attribute("", "Type");
        const std::string* target = child->Attribute("", "Target");
        const std::string* mode = child->Attribute("", "TargetMode");
        if (!child->Is(kPackageRel, "Relationship") || !id || !type || !target || (mode && *mode == "External"))
            continue;
        relationships[*id] = Relationship{*type, ResolveTarget(part, *target)};
    }
    return relationships;
}

// Joins the runs and fields as UTF-8 bytes and decodes once at the end; the break character fits
// in because it is a single byte. Other children, such as paragraph properties, add nothing.
std::u16string ParagraphText(const XmlElement& paragraph)
{
    std::string text;
    for (const auto& child : paragraph.children) {
        if (child->Is(kDml, "r") || child->Is(kDml, "fld")) {
            if (const XmlElement* t = child->Child(kDml, "t"))
                text += t->text;
        } else if (child->Is(kDml, "br")) {
            text += static_cast<char>(kLineBreak);
        }
    }
    return FromUtf8(text);
}

std::u16string BodyText(const XmlElement* body)
{
    std::u16string text;
    if (!body)
        return text;
    // The flag, not an empty text, marks the first paragraph, so empty paragraphs keep their
    // place: an empty one followed by "B" gives CR and "B".
    bool first = true;
    for (const auto& child : body->children) {
        if (!child->Is(kDml, "p"))
            continue;
        if (!first)
            text += u'\r';
        first = false;
        text += ParagraphText(*child);
    }
    return text;
}

bool IsTitlePlaceholder(const XmlElement& shape)
{
    const XmlElement* properties = shape.Child(kPml, "nvSpPr");
    const XmlElement* app = properties ? properties->Child(kPml, "nvPr") : nullptr;
    const XmlElement* placeholder = app ? app->Child(kPml, "ph") : nullptr;
    const std::string* type = placeholder ? placeholder->Attribute("", "type") : nullptr;
    return type && (*type == "title" || *type == "ctrTitle");
}

bool IsShapeElement(const XmlElement& element)
{
    if (element.ns != kPml)
        return false;
    return element.name == "sp" || element.name == "grpSp" || element.name == "graphicFrame" ||
           element.name == "cxnSp" || element.name == "pic" || element.name == "contentPart";
}

// A shape kept in markup-compatibility form counts once, as the first choice
// that holds a shape, else its fallback.
const XmlElement* ShapeOf(const XmlElement& element)
{
    if (IsShapeElement(element))
        return &element;
    if (!element.Is(kCompat, "AlternateContent"))
        return nullptr;
    // Document order puts the choices before the fallback. Only the first shape found counts, so a
    // branch with several shapes still yields one.
    for (const auto& branch : element.children) {
        for (const auto& candidate : branch->children) {
            if (IsShapeElement(*candidate))
                return candidate.get();
        }
    }
    return nullptr;
}

// False only when the part cannot be read or is no slide; a slide without a shape tree is accepted
// and simply has no shapes.
bool ReadSlide(const ZipReader& zip, const std::string& part, SlideContent* slide)
{
    auto root = ReadPart(zip, part);
    if (!root || !root->Is(kPml, "sld"))
        return false;
    const std::string* show = root->Attribute("", "show");
    slide->hidden = show && (*show == "0" || *show == "false");
    const XmlElement* common = root->Child(kPml, "cSld");
    const XmlElement* tree = common ? common->Child(kPml, "spTree") : nullptr;
    if (!tree)
        return true;
    for (const auto& child : tree->children) {
        const XmlElement* element = ShapeOf(*child);
        if (!element)
            continue;
        ShapeContent shape;
        if (element->name == "sp") {
            shape.hasTextFrame = true;
            shape.isTitle = IsTitlePlaceholder(*element);
            shape.text = BodyText(element->Child(kPml, "txBody"));
        }
        slide->shapes.push_back(std::move(shape));
    }
    return true;
}

}  // namespace

bool ReadPptx(const std::string& path, std::vector<SlideContent>* slides)
{
    ZipReader zip;
    if (!zip.Open(path))
        return false;
    std::string presentationPart;
    for (const auto& [id, relationship] : ReadRelationships(zip, "")) {
        if (relationship.type == kOfficeDocumentType)
            presentationPart = relationship.part;
    }
    auto presentation = presentationPart.empty() ? nullptr : ReadPart(zip, presentationPart);
    if (!presentation || !presentation->Is(kPml, "presentation"))
        return false;
    auto relationships = ReadRelationships(zip, presentationPart);
    // Gathered apart and handed over only on success, so a failed reading leaves the caller's list
    // as it was.
    std::vector<SlideContent> read;
    if (const XmlElement* list = presentation->Child(kPml, "sldIdLst")) {
        for (const auto& entry : list->children) {
            const std::string* id = entry->Attribute(kRel, "id");
            if (!entry->Is(kPml, "sldId") || !id)
                continue;
            auto found = relationships.find(*id);
            SlideContent slide;
            // One bad slide refuses the whole package, since leaving it out would shift the
            // numbers of the slides after it.
            if (found == relationships.end() || !ReadSlide(zip, found->second.part, &slide))
                return false;
            read.push_back(std::move(slide));
        }
    }
    *slides = std::move(read);
    return true;
}

}  // namespace slideconv
