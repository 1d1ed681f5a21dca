def regrid(ds):
    raise NotImplementedError


def to_state(ds, folder, digits, force=False):
    raise NotImplementedError
