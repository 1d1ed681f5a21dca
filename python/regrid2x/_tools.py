def check(folder, digits):
    raise NotImplementedError


def diff(a, b, abs=0, rel=0):
    raise NotImplementedError
