// Bringing the widgets in line with the controls: a widget for each control of a registered class, made
// when the control is first shown, placed, shown, enabled and stacked as the framework says, and the
// keyboard focus following the framework's.
#include <algorithm>

#include "ui/controls.h"
#include "ui/fltk/backend_state.h"

namespace ui {

// ---- peers

FltkPeer* FltkBackendState::EnsurePeer(TControl& control) {
  if (FltkPeer* p = PeerOf(control)) return p;
  auto* p = new FltkPeer;
  p->control = &control;
  control.BackendPeer = p;
  peers.insert(p);
  p->control_class = control_classes.Find(control);
  if (p->control_class && p->control_class->create) {
    // A new FLTK widget joins whichever group is open: none may be.
    Fl_Group::current(nullptr);
    p->widget = p->control_class->create(control);
    Fl_Group::current(nullptr);
    if (p->widget) {
      if (p->control_class->container) p->group = p->widget->as_group();
      by_widget[p->widget] = p;
    }
  }
  return p;
}

FltkPeer* FltkBackendState::EnsureFormPeer(TForm& form) {
  if (FltkPeer* p = PeerOf(form)) return p;
  auto* p = new FltkPeer;
  p->control = &form;
  p->is_form = true;
  form.BackendPeer = p;
  peers.insert(p);
  Fl_Group::current(nullptr);
  auto* window = new FormWindow(form);
  Fl_Group::current(nullptr);
  p->widget = window;
  p->group = window;
  by_widget[window] = p;
  forms.push_back(p);
  return p;
}

void FltkBackendState::DeletePeer(FltkPeer* p) {
  if (p->is_form) forms.erase(std::remove(forms.begin(), forms.end(), p), forms.end());
  if (Fl_Widget* w = p->widget) {
    // The children's widgets belong to their own controls: take them out before the group goes.
    if (p->group)
      while (p->group->children() > 0) p->group->remove(p->group->child(0));
    if (Fl_Group* parent = w->parent()) parent->remove(w);
    by_widget.erase(w);
    if (p->is_form) w->hide();
    delete w;
  }
  peers.erase(p);
  delete p;
  dirty = true;
}

// ---- bringing widgets in line with controls

void FltkBackendState::SyncAll() {
  if (sockets_dirty) SyncSockets();
  if (dirty) {
    dirty = false;
    for (FltkPeer* f : forms) SyncForm(*f);
  }
  for (FltkPeer* f : forms)
    if (f->focus_pending) ApplyFocus(*f);
}

void FltkBackendState::SyncForm(FltkPeer& fp) {
  auto& form = static_cast<TForm&>(*fp.control);
  auto* window = static_cast<FormWindow*>(fp.widget);
  std::string caption = DisplayText(form.Caption());
  if (!window->label() || caption != window->label()) window->copy_label(caption.c_str());
  window->color(ToFlColor(form.ColorUsed()));
  int w = std::max(1, form.ClientWidth()), h = std::max(1, form.ClientHeight());
  if (window->w() != w || window->h() != h) window->size(w, h);
  if (fp.range_w != w || fp.range_h != h) {
    fp.range_w = w;
    fp.range_h = h;
    if (form.BorderStyle == bsSizeable)
      window->size_range(1, 1);
    else
      window->size_range(w, h, w, h);
    // FLTK rewrites the title-bar functions with the size limits.
    SetWindowFunctions(*window, form.BorderIcons.SystemMenu, form.BorderIcons.Minimize,
                       form.BorderStyle == bsSizeable);
  }
  SyncChildren(form, *window, 0, 0);
  // Forms are small and double-buffered: drawing all of it keeps panels over what they cover.
  window->redraw();
}

void FltkBackendState::SyncChildren(TWinControl& parent, Fl_Group& group, int origin_x, int origin_y) {
  int index = 0;
  for (TControl* c : parent.Controls()) {
    FltkPeer* p = EnsurePeer(*c);
    Fl_Widget* w = p->widget;
    if (!w) continue;
    // FLTK draws children in order and gives the mouse to the last one first: the stacking order.
    if (index >= group.children() || group.child(index) != w) group.insert(*w, index);
    ++index;
    TRect r = c->BoundsRect();
    // FLTK places every widget in its window's coordinates.
    int x = origin_x + r.Left, y = origin_y + r.Top;
    if (w->x() != x || w->y() != y || w->w() != r.Width || w->h() != r.Height)
      w->resize(x, y, r.Width, r.Height);
    bool shown = c->ShowsWindow();
    if (shown != (w->visible() != 0)) shown ? w->show() : w->hide();
    if (c->Enabled() != (w->active() != 0)) c->Enabled() ? w->activate() : w->deactivate();
    if (p->control_class->sync) p->control_class->sync(*c, *w);
    if (p->group)
      if (auto* wc = dynamic_cast<TWinControl*>(c)) SyncChildren(*wc, *p->group, x, y);
  }
  // Widgets left over belong to controls that moved elsewhere; their new parent takes them in.
  while (group.children() > index) group.remove(group.child(group.children() - 1));
}

void FltkBackendState::ApplyFocus(FltkPeer& fp) {
  auto& form = static_cast<TForm&>(*fp.control);
  auto* window = static_cast<FormWindow*>(fp.widget);
  if (!window->shown() || !form.Visible()) return;
  // Only a window that has the keyboard follows at once; another one takes the focus when activated
  // (FormWindow::handle), so typing never lands in a window the user is not in.
  Fl_Widget* current = Fl::focus();
  if (current && !window->contains(current)) return;
  fp.focus_pending = false;
  TWinControl* target = form.ActiveControl();
  FltkPeer* tp = target ? PeerOf(*target) : nullptr;
  if (tp && Usable(tp->widget)) {
    if (current != tp->widget) tp->widget->take_focus();
  } else if (current != window) {
    Fl::focus(window);
  }
}

}  // namespace ui
