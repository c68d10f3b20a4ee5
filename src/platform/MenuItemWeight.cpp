/*
 * Reaches the GTK label inside a menu entry and sets or reads the weight in its Pango attributes;
 * an entry without such a label is left alone and reads as not bold.
 */
#include "platform/MenuItemWeight.h"

#include <gtk/gtk.h>
#include <wx/menuitem.h>

namespace {

GtkLabel* LabelOf(const wxMenuItem* item)
{
    GtkWidget* widget = item ? item->GetMenuItem() : nullptr;
    if (!widget || !GTK_IS_BIN(widget))
        return nullptr;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    return child && GTK_IS_LABEL(child) ? GTK_LABEL(child) : nullptr;
}

}  // namespace

void SetMenuItemBold(wxMenuItem* item)
{
    GtkLabel* label = LabelOf(item);
    if (!label)
        return;
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    // Replaces the attributes set on the label before. The label takes its own reference, so ours
    // is dropped afterwards.
    gtk_label_set_attributes(label, attributes);
    pango_attr_list_unref(attributes);
}

bool IsMenuItemBold(const wxMenuItem* item)
{
    GtkLabel* label = LabelOf(item);
    PangoAttrList* attributes = label ? gtk_label_get_attributes(label) : nullptr;
    if (!attributes)
        return false;
    bool bold = false;
    PangoAttrIterator* it = pango_attr_list_get_iterator(attributes);
    // The iterator starts on the first range of text, so that one is looked at before moving on.
    do {
        const PangoAttribute* weight = pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT);
        bold = weight && reinterpret_cast<const PangoAttrInt*>(weight)->value >= PANGO_WEIGHT_BOLD;
    } while (!bold && pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
    return bold;
}
