/*
 * Renders the three fine layouts one after another, each through a FineFile of its own.
 */
#include "io/writer/writefine.h"

#include "io/text/finetext.h"
#include "io/writer/finefile.h"

namespace regrid2x {

void writefine(const NameField& DNAME, const NameField& UNAME, const NameField& WNAME, const CoordArray& X2,
               const CoordArray& Z2, const CoordArray& X_U2, const CoordArray& Z_W2, const FieldArray& TEMP2,
               const FieldArray& ALPHA2, const FieldArray& PRESS2, const FieldArray& MU2, const FieldArray& U2,
               const FieldArray& W2) {
  // The index alone ties a name to its layout, so this order must match that of fine_layouts.
  const NameField* const names[] = {&DNAME, &UNAME, &WNAME};
  const auto layouts = fine_layouts(X2, Z2, X_U2, Z_W2, TEMP2, ALPHA2, PRESS2, MU2, U2, W2);
  for (std::size_t n = 0; n < layouts.size(); ++n) {
    FineFile file(names[n]->filename());
    render_fine(layouts[n], file);
    // FineFile has no flushing destructor: without this call the text still in its block is lost.
    file.close();
  }
}

}  // namespace regrid2x
