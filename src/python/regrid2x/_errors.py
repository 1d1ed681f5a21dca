"""The failures of the regrid2x package."""


class StateError(Exception):
    """A state that cannot be read, regridded or written.

    ``str(error)`` is the diagnostic that the tool doing the same work writes
    for it, led by its program name ("regrid2x: severe (24): end-of-file
    during read, unit 1, file /data/run1/f123"), and ``status`` is that tool's
    exit status: 24 a file cut short, 59 or 64 a bad number, 9 or 30 a file
    that cannot be opened, 41 memory, and regrid2x-restart's statuses (4 a
    Dataset that cannot be used, 5 a file that exists) for what the package
    writes.
    """

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status

    def __reduce__(self):
        # Raised in a worker of a dask.distributed cluster, it comes back whole.
        return (type(self), (str(self), self.status))
