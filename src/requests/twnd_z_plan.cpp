// "Оп.План.": the treasury picks a department and takes its requests in through
// the department requests window in reception mode; the requests made there
// appear in the list afterwards.
#include "requests/twnd_z.h"

#include "ui/data_source.h"
#include "ui/workstation.h"

void Twnd_z::Button28Click() {
  auto &st = ws.state;
  ui::Window *picker = ws.window(u"wg_dep");
  ui::Window *requests = ws.window(u"w_mz");
  if (!picker || !requests)
    throw std::logic_error("Окно заявок департаментов еще не построено");
  st.mz_dep_no.clear();
  st.mz_dep_name.clear();
  picker->showModal();
  if (st.mz_dep_no.isEmpty())
    return;
  st.mz_reception = true;
  requests->showModal();
  st.mz_reception = false;
  if (DataSource1->active()) {
    DataSource1->refresh();
    DataSource1->last();
  }
}
