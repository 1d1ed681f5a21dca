"""ds.regrid2x: the package's verbs on a Dataset, as the field's loaders
give theirs."""

import xarray as xr


@xr.register_dataset_accessor("regrid2x")
class Regrid2xAccessor:
    """regrid2x's verbs on a state's Dataset, with the functions' keywords:
    ds.regrid2x.regrid(digits=None, w_extra=None),
    ds.regrid2x.coarsen(w_extra=VALUE, digits=None) and
    ds.regrid2x.to_state(folder, (N1, N2, N3), force=False, w_extra=None)."""

    def __init__(self, ds):
        self._ds = ds

    def regrid(self, *, digits=None, w_extra=None):
        """regrid2x.regrid(ds, digits=..., w_extra=...): the fine state of this
        coarse one."""
        from ._restore import regrid

        return regrid(self._ds, digits=digits, w_extra=w_extra)

    def coarsen(self, *, w_extra, digits=None):
        """regrid2x.coarsen(ds, w_extra=..., digits=...): this state on the grid
        of half its resolution."""
        from ._restore import coarsen

        return coarsen(self._ds, w_extra=w_extra, digits=digits)

    def to_state(self, folder, digits, force=False, *, w_extra=None):
        """regrid2x.to_state(ds, folder, digits, force, w_extra=...): the
        state's three files."""
        from ._restore import to_state

        return to_state(self._ds, folder, digits, force=force, w_extra=w_extra)
