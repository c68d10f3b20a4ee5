// Index-based walks over a node's children and attributes. Comparisons look at
// the index only. The handle returned by Get is the iterator's own and changes
// when the iterator moves: copy it to keep it.
#pragma once

#include <memory>

#include "xml/XmlTree.h"

class XmlNode;
class XmlAttribute;

class XmlIterator {
public:
    XmlIterator(XmlNodeRecord* node, int index) : node_(node), index_(index) {}
    XmlIterator(const XmlIterator& other) : node_(other.node_), index_(other.index_) {}
    virtual ~XmlIterator() = default;

    virtual bool IsValid() const = 0;
    virtual bool IsEnd() const = 0;
    void SetIndex(int index) { index_ = index; }
    int GetIndex() const { return index_; }

    XmlIterator& operator=(const XmlIterator& other)
    {
        node_ = other.node_;
        index_ = other.index_;
        return *this;
    }
    bool operator==(const XmlIterator& other) const { return index_ == other.index_; }
    bool operator!=(const XmlIterator& other) const { return index_ != other.index_; }
    bool operator<(const XmlIterator& other) const { return index_ < other.index_; }
    bool operator>(const XmlIterator& other) const { return index_ > other.index_; }
    bool operator<=(const XmlIterator& other) const { return index_ <= other.index_; }
    bool operator>=(const XmlIterator& other) const { return index_ >= other.index_; }
    XmlIterator& operator++()
    {
        ++index_;
        return *this;
    }
    XmlIterator& operator--()
    {
        --index_;
        return *this;
    }

protected:
    XmlNodeRecord* node_;
    int index_;
};

class XmlChildIterator : public XmlIterator {
public:
    XmlChildIterator(XmlNodeRecord* node, int index);
    XmlChildIterator(const XmlChildIterator& other);
    XmlChildIterator& operator=(const XmlChildIterator& other);
    ~XmlChildIterator() override;

    bool IsValid() const override;
    bool IsEnd() const override;
    // The current child, or the empty node at the end.
    XmlNode& Get();
    XmlNode& operator*() { return Get(); }
    XmlNode* operator->() { return &Get(); }

private:
    std::unique_ptr<XmlNode> current_;
};

class XmlAttributeIterator : public XmlIterator {
public:
    XmlAttributeIterator(XmlNodeRecord* node, int index);
    XmlAttributeIterator(const XmlAttributeIterator& other);
    XmlAttributeIterator& operator=(const XmlAttributeIterator& other);
    ~XmlAttributeIterator() override;

    bool IsValid() const override;
    bool IsEnd() const override;
    // The current attribute, or an empty handle at the end.
    XmlAttribute& Get();
    XmlAttribute& operator*() { return Get(); }
    XmlAttribute* operator->() { return &Get(); }

private:
    std::unique_ptr<XmlAttribute> current_;
};
