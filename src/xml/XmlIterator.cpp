// Child and attribute iterators.
#include "xml/XmlIterator.h"

#include "xml/XmlAttribute.h"
#include "xml/XmlNode.h"

// Walks a node's child and attribute arrays by index, checking the bounds against the record's
// current counts at each call. Get rewrites one lazily made handle per iterator, so moving costs
// nothing until the next Get.
XmlChildIterator::XmlChildIterator(XmlNodeRecord* node, int index) : XmlIterator(node, index) {}

// The copy takes node and index only; its own handle is made at its first Get.
XmlChildIterator::XmlChildIterator(const XmlChildIterator& other) : XmlIterator(other) {}

XmlChildIterator& XmlChildIterator::operator=(const XmlChildIterator& other)
{
    XmlIterator::operator=(other);
    return *this;
}

// Defined here because unique_ptr needs the complete XmlNode to delete it, and the header only
// declares that class.
XmlChildIterator::~XmlChildIterator() = default;

bool XmlChildIterator::IsValid() const
{
    return node_ && node_->children && node_->childCount > 0;
}

bool XmlChildIterator::IsEnd() const
{
    // With 3 children, indexes 0 to 2 are inside; -1 and 3 both count as the end.
    return !IsValid() || index_ < 0 || static_cast<unsigned>(index_) >= node_->childCount;
}

XmlNode& XmlChildIterator::Get()
{
    if (!current_)
        current_ = std::make_unique<XmlNode>();
    *current_ = XmlNode(IsEnd() ? nullptr : node_->children[index_]);
    return *current_;
}

XmlAttributeIterator::XmlAttributeIterator(XmlNodeRecord* node, int index) : XmlIterator(node, index) {}

XmlAttributeIterator::XmlAttributeIterator(const XmlAttributeIterator& other) : XmlIterator(other) {}

XmlAttributeIterator& XmlAttributeIterator::operator=(const XmlAttributeIterator& other)
{
    XmlIterator::operator=(other);
    return *this;
}

XmlAttributeIterator::~XmlAttributeIterator() = default;

bool XmlAttributeIterator::IsValid() const
{
    return node_ && node_->attributes && node_->attributeCount > 0;
}

bool XmlAttributeIterator::IsEnd() const
{
    return !IsValid() || index_ < 0 || static_cast<unsigned>(index_) >= node_->attributeCount;
}

XmlAttribute& XmlAttributeIterator::Get()
{
    // Later calls assign into this same object, so references from earlier calls show the new
    // attribute.
    if (!current_)
        current_ = std::make_unique<XmlAttribute>();
    *current_ = XmlAttribute(IsEnd() ? nullptr : node_->attributes[index_]);
    return *current_;
}
